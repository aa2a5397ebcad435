#pragma once
// "Imprimir duplicata / boleto" of the contracts window, for its current
// title only: the account the user picks decides the paper (the duplicata
// on the cash drawer "01", a text slip on the bank's pre-printed form, or
// the slip layout with bar code of the nine banks the contracts know); the
// contract e-mail gets the layout slip as a PDF instead. Title changes go
// through the contract table's rules and audit.
#include "bankcollection/EmissaoBoleto.h"
#include "receivables/EmissaoDuplicata.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace db { class Database; }
class QWidget;

struct ResultadoBoletoContrato {
    enum class Papel { Nenhum, Duplicata, Texto, Leiaute };
    Papel papel = Papel::Nenhum;
    bool impresso = false;     // the paper (or the PDF) went out
    QString erro;              // why not (empty: done, or the dialog was cancelled)
    QString nossoNumero;       // the layout slip's, or the form number of a text slip
    QString codigoBarras;      // the layout slip's
};

class EmissaoBoletoContratoBanco : public receivables::EmissaoBoletoContrato {
public:
    // `banco`: where GravarPdf reads (the application's database when null).
    explicit EmissaoBoletoContratoBanco(emissaoboleto::SaidaCobranca& saida = emissaoboleto::SaidaPadrao(),
                                        db::Database* banco = nullptr);

    void Emitir(TFContratos& janela) override;
    bool GravarPdf(qint64 chave2, const QString& caminho, QString* motivo) override;

    // The whole run for the title `chave2`. With `pdf` the title's own
    // `Portador` is the account, no dialog shows, no message either (the
    // reason comes back in erro) and only a layout slip is written, at
    // exactly that path; `impressora` is the window's slip printer.
    ResultadoBoletoContrato Executar(db::Database& banco, qint64 chave2, const std::optional<QString>& pdf,
                                     const QString& impressora, QWidget* pai = nullptr);

    // The account dialog (nullopt: cancelled); by default the installed one.
    std::function<std::optional<QString>(QWidget*)> escolherConta;
    std::function<void(const QString&)> aviso;
    std::function<void(const QString&)> erro;
    std::function<QString()> pastaLogos;       // [Vendas] PastaLogosBancos
    std::function<QString()> logoComprovante;  // [Vendas] LogoComprovante ("Vazio": none)
    std::function<bool(int)> perfilAtivo;      // profile switches (perfil::Ativo)
    QDate hoje;                                // fixed day for tests; invalid: today

private:
    void leiaute(db::Database& banco, const TituloReceber& t, const ContaCobranca& conta,
                 const std::optional<QString>& pdf, ResultadoBoletoContrato& r);
    void texto(db::Database& banco, const TituloReceber& t, const ContaCobranca& conta, const QString& impressora,
               ResultadoBoletoContrato& r);
    void duplicata(db::Database& banco, const TituloReceber& t, ResultadoBoletoContrato& r);
    QDate dia() const { return hoje.isValid() ? hoje : QDate::currentDate(); }

    emissaoboleto::SaidaCobranca& m_saida;
    db::Database* m_banco;
    bool m_email = false;
};

// True when a printer for text slips is set: nothing, or the contracts
// window's default "c:\" (a folder), is no printer.
bool ImpressoraBoletoConfigurada(const QString& impressora);
