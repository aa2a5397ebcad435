#pragma once
// "Imprimir duplicata" of the freight document window: one bank slip per
// instalment of the open document (the layout slip with bar code, or text on
// the bank's pre-printed form), each the slip of its own título, with the
// nosso número kept in the title's Cheque (posted before the slip prints)
// and in its NossoNumero (once the slip went out), and the account's
// counter advanced for every printed title.
#include "bankcollection/EmissaoBoleto.h"
#include "sales/DuplicataFrete.h"

#include <QDate>
#include <functional>
#include <optional>

namespace db { class Database; }

struct ResultadoBoletoFrete {
    int impressos = 0;        // slips sent out
    QString erro;             // why the run stopped (empty: done or nothing to do)
    QStringList codigosBarras;  // of the layout slips, in order
    QStringList nossosNumeros;
};

class EmissaoBoletoFrete : public sales::EmissaoDuplicataFrete {
public:
    explicit EmissaoBoletoFrete(db::Database& banco,
                                emissaoboleto::SaidaCobranca& saida = emissaoboleto::SaidaPadrao());

    void EmitirDuplicata(sales::JanelaDuplicataFrete& janela, const QString& pp) override;
    ResultadoBoletoFrete Executar(sales::JanelaDuplicataFrete& janela, const QString& pp);
    bool ImprimirFatura(sales::JanelaDuplicataFrete& janela) override;
    // The invoice of profile 355; the error that stopped it (empty: printed
    // or no document).
    QString Fatura(sales::JanelaDuplicataFrete& janela);

    // The account dialog (nullopt: cancelled); by default the installed one.
    std::function<std::optional<QString>(QWidget*)> escolherConta;
    std::function<void(const QString&)> aviso;
    std::function<void(const QString&)> erro;
    // The slip printer; by default the installation's (config::AjustesInstalacao::ImpressoraDeBoletos).
    std::function<QString()> impressoraBoleto;
    std::function<QString()> pastaLogos;
    // The run's company logo, by default [Vendas] LogoComprovante of the
    // installation read when the run starts ("Vazio": no picture).
    std::function<QString()> logoComprovante;
    // Profile switches (perfil::Ativo unless set).
    std::function<bool(int)> perfilAtivo;
    QDate hoje = QDate::currentDate();

private:
    // The cash account's duplicatas: a text form by profile, else a layout.
    void duplicatasCaixa(sales::JanelaDuplicataFrete& janela, const ContaCobranca& conta, const QString& chave,
                         ResultadoBoletoFrete& r);
    // An error when the logo is set and its file cannot be read.
    QString logoIlegivel(const QString& logo) const;
    db::Database& m_banco;
    emissaoboleto::SaidaCobranca& m_saida;
};
