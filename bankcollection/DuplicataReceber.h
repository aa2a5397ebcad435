#pragma once
// "Emitir duplicata" of the receivables list: for the title under the
// cursor (and the marked titles where the paper takes several) the account
// the user picks decides the paper: a duplicata on the cash drawer "01", a
// slip on the bank's pre-printed form, or the slip layout with bar code.
// The e-mail of slips runs the same rule writing the layout slip to a PDF.
#include "bankcollection/EmissaoBoleto.h"
#include "bankcollection/TituloCobranca.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace db { class Database; }
class QWidget;

struct PedidoDuplicataReceber {
    qint64 atual = 0;              // Chave2 of the title under the cursor
    QList<qint64> marcados;        // the grid's marked titles (two or more count)
    QList<qint64> lista;           // the list's titles in order (the form that runs on)
    QString impressoraBoleto;      // [BDados] ImpressoraBoleto
    bool descontoDuplicata = false;  // [Vendas] DescontoDuplicata is "Sim"
    QString logoComprovante;       // [Vendas] LogoComprovante
    TextosCobranca textos;
    std::optional<QString> pdfEmail;  // e-mail mode: the PDF file to write
};

struct ResultadoDuplicataReceber {
    bool impresso = false;          // a paper or the PDF went out
    QString erro;                   // why nothing went out (empty: done or cancelled)
    QString nossoNumero;            // of the layout slip
    QString codigoBarras;           // of the layout slip
    qint64 reabrirEm = 0;           // the list reopens on this title
};

class DuplicataReceber {
public:
    explicit DuplicataReceber(db::Database& banco, emissaoboleto::SaidaCobranca& saida = emissaoboleto::SaidaPadrao());

    // The account dialog (nullopt: cancelled); by default the installed one.
    std::function<std::optional<QString>(QWidget*)> escolherConta;
    // "Informe o desconto" (nullopt: the box was closed, counts as empty).
    std::function<std::optional<QString>()> perguntarDesconto;
    std::function<void(const QString&)> aviso;
    std::function<void(const QString&)> erro;
    QDate hoje = QDate::currentDate();

    ResultadoDuplicataReceber Executar(const PedidoDuplicataReceber& p, QWidget* pai = nullptr);

    // The discount typed in the last run (percent).
    double PercentualDesconto() const { return m_desconto; }

private:
    bool preImpresso(const PedidoDuplicataReceber& p, const TituloReceber& t, const ContaCobranca& conta,
                     ResultadoDuplicataReceber& r);
    bool leiaute(const PedidoDuplicataReceber& p, const TituloReceber& t, const ContaCobranca& conta,
                 ResultadoDuplicataReceber& r);
    bool duplicata(const PedidoDuplicataReceber& p, const TituloReceber& t, ResultadoDuplicataReceber& r);
    // A slip that went nowhere: the título gets back the number and the
    // account it had before (`portador`: the slip made the account its bearer).
    void devolverAoTitulo(const TituloReceber& t, const DadosBoleto& d, bool portador);

    db::Database& m_banco;
    emissaoboleto::SaidaCobranca& m_saida;
    EmpresaCobranca m_empresa;
    double m_desconto = 0;
};

// Adds the slip fee to a title: Valor = valor + taxa, Valor2 = valor.
void AtualizaValorTitulo(db::Database& banco, qint64 chave2, Currency taxa, Currency valor);
