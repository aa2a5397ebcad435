/*
 * Prints the current-account statements. The parameter window's Rodar reads an Extrato for one
 * chosen account name, or for all accounts, and hands it to one of two layouts, which build their
 * bands in the constructor. Both share the caption and row helpers, and each row's balance is
 * worked out while printing, from the account's opening balance and a running sum. The layouts
 * refer to the caller's Extrato instead of copying it, so it has to stay alive until the report
 * has been shown. The last function registers the windows under the names they are opened by.
 */
#include "finance/URelCCorrente.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "finance/TabelasFinanceiro.h"
#include "finance/USaldos.h"
#include "finance/UTotDespesas.h"
#include "platform/db/Sql.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/ui/Mensagens.h"

#include <QComboBox>

namespace {

using report::fontePadrao;

void paginaCCorrente(report::Report& r, const QString& titulo)
{
    r.title = titulo;
    r.setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    r.printIfEmpty = true;
    r.pageHeaderOnFirstPage = true;
}

QString moedaCCorrente(const Currency& c, const QString& mascara)
{
    return report::formatarValor(QVariant::fromValue(c), mascara);
}

// The column captions and the row of both statements; the running balance
// is the opening balance of the row's account plus the sum so far.
void colunasCCorrente(report::Band& cab, double y, double w)
{
    const QStringList titulos = {QStringLiteral("Data"), QStringLiteral("Documento"), QStringLiteral("Histórico"),
                                 QStringLiteral("Valor"), QStringLiteral("Saldo")};
    // These left edges repeat the ones in linhaCCorrente, so a column has to be moved in both
    // places. With w = 190 the amount starts at 130 and the balance at 160.
    const double xs[] = {0, 22, 52, w - 60, w - 30};
    for (int i = 0; i < titulos.size(); ++i) {
        report::Text& t = cab.label(xs[i], y, i == 2 ? 80 : 28, 4.5, titulos[i]);
        t.font = fontePadrao(8, true);
        if (i >= 3) t.alignment = Qt::AlignRight | Qt::AlignTop;
    }
    cab.line(0, y + 5, w);
}

// Takes e and soma by reference and stores those references in the balance expression, which runs
// later, during printing. Both must therefore outlive the constructor that calls this. The masks
// are parameters because the two layouts write their amounts differently.
void linhaCCorrente(report::Report& r, finance::ccorrente::Extrato& e, report::Sum& soma, const QString& mValor,
                    const QString& mSaldo)
{
    const double w = r.contentWidth();
    report::Band& det = r.detail();
    det.height = 4.5;
    det.field(0, 0, 21, 4.5, QStringLiteral("Data"), QStringLiteral("dd/mm/yyyy"));
    det.field(22, 0, 29, 4.5, QStringLiteral("Documento"));
    // The history takes what the fixed columns leave: starting at 52 and w - 114 wide it ends at w
    // - 62, which keeps a gap of 2 before the amount.
    det.field(52, 0, w - 114, 4.5, QStringLiteral("Historico"));
    det.field(w - 60, 0, 28, 4.5, QStringLiteral("Valor"), mValor).alignment = Qt::AlignRight | Qt::AlignTop;
    det.expression(
           w - 30, 0, 30, 4.5,
           [&r, &e, &soma] {
               // The opening balance is looked up by the code of the row being printed, so one
               // expression serves a single account and many. With an opening balance of 100.00
               // and a sum that has reached 20.00, it prints 120.00.
               return QVariant::fromValue(soma.total + e.Anterior(r.field(QStringLiteral("CCorrente")).toString()));
           },
           mSaldo)
        .alignment = Qt::AlignRight | Qt::AlignTop;
}

}

TFRel_CCorrente::TFRel_CCorrente(finance::ccorrente::Extrato& e, const report::DadosEmpresa& empresa,
                                 const QString& nome, double taxa, const QDate& inicio, const QDate& fim)
{
    paginaCCorrente(*this, QStringLiteral("Fluxo de contas correntes"));
    setDataSource(&e.linhas);
    report::cabecalhoEmpresa(*this, empresa, QStringLiteral("Fluxo de contas correntes"));
    core::TituloPeriodo(*this, inicio, fim);
    const double w = contentWidth();
    report::Band& tit = titleBand();
    // The code is the rows' own: an account without rows shows none.
    e.linhas.first();
    const QString codigo = e.linhas.eof() ? QString() : e.linhas.value(QStringLiteral("CCorrente")).toString();
    tit.label(0, 9, 12, 4.5, QStringLiteral("C/C:")).font = fontePadrao(8, true);
    tit.label(12, 9, 100, 4.5, codigo.isEmpty() ? nome : codigo + QStringLiteral(" - ") + nome);
    tit.label(0, 14, 28, 4.5, QStringLiteral("Saldo Anterior: ")).font = fontePadrao(8, true);
    // Takes the first opening balance whatever its key, as this layout expects the rows of one
    // account; an empty container prints zero.
    tit.label(28, 14, 40, 4.5, moedaCCorrente(e.anteriores.isEmpty() ? Currency() : *e.anteriores.cbegin(), QStringLiteral("%m")));
    tit.label(80, 14, 12, 4.5, QStringLiteral("Taxa:")).font = fontePadrao(8, true);
    tit.label(92, 14, 30, 4.5, report::formatarValor(taxa, QStringLiteral("#,##0.00")));
    tit.height = 20;
    report::Band& cab = columnHeader();
    cab.height = 6;
    colunasCCorrente(cab, 0.5, w);
    // The sum has to exist before the rows are laid out, since their balance expression keeps a
    // reference to it. Given no group, it belongs to the whole report.
    report::Sum& soma = addSum([this] { return field(QStringLiteral("Valor")); });
    linhaCCorrente(*this, e, soma, QStringLiteral("#,##0.00 "), QStringLiteral("R$ #,##0.00 "));
    summary().height = 2;
    summary().line(0, 1, w);
}

TFRel_TotalCCAnalitico::TFRel_TotalCCAnalitico(finance::ccorrente::Extrato& e, const report::DadosEmpresa& empresa,
                                               const QDate& inicio, const QDate& fim)
{
    paginaCCorrente(*this, QStringLiteral("Fluxo analítico de contas correntes"));
    setDataSource(&e.linhas);
    report::cabecalhoEmpresa(*this, empresa, QStringLiteral("Fluxo analítico de contas correntes"));
    core::TituloPeriodo(*this, inicio, fim);
    const double w = contentWidth();
    // One group per account: by its code, so that two accounts of one name stay apart.
    report::Group& g = addGroup(QStringLiteral("CCorrente"));
    g.header.height = 17;
    g.header.label(0, 1, 12, 4.5, QStringLiteral("C/C:")).font = fontePadrao(8, true);
    // An expression, not a label, because the text differs for each group: a label would be fixed
    // here, before any account is being printed. The same holds for the opening balance below.
    g.header.expression(12, 1, 100, 4.5, [this] {
        return field(QStringLiteral("CCorrente")).toString() + QStringLiteral(" - ") + field(QStringLiteral("Nome")).toString();
    });
    g.header.label(0, 5.5, 28, 4.5, QStringLiteral("Saldo Anterior: ")).font = fontePadrao(8, true);
    g.header.expression(28, 5.5, 40, 4.5, [this, &e] {
        return moedaCCorrente(e.Anterior(field(QStringLiteral("CCorrente")).toString()), QStringLiteral("%m"));
    });
    g.header.label(80, 5.5, 12, 4.5, QStringLiteral("Taxa:")).font = fontePadrao(8, true);
    g.header.field(92, 5.5, 30, 4.5, QStringLiteral("Taxa"), QStringLiteral("#,##0.00"));
    colunasCCorrente(g.header, 11, w);
    g.footer.height = 3;
    g.footer.line(0, 1, w);
    // Tying the sum to the group starts it again for each account; otherwise one account's
    // movements would run on into the balance of the next.
    report::Sum& soma = addSum([this] { return field(QStringLiteral("Valor")); }, &g);
    linhaCCorrente(*this, e, soma, QStringLiteral("#,##0.00"), QStringLiteral("#,##0.00"));
}

TFPar_Rel_CCorrente::TFPar_Rel_CCorrente(db::Database& banco, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("FPar_Rel_CCorrente"));
    QStringList nomes;
    ui::ExecutarAcao([&] {
        // The list shows names alone, so accounts that share a name give one entry. The comparison
        // minds case, so names that differ only in case both stay, and the sort below then ignores
        // case to keep them together.
        for (const finance::ccorrente::Conta& c : finance::ccorrente::Contas(m_banco))
            if (!nomes.contains(c.nome)) nomes << c.nome;
    });
    nomes.sort(Qt::CaseInsensitive);
    CBDescricao = Lista(QStringLiteral("Descrição da C/C"), nomes, QStringLiteral("Todos"));
    CBDescricao->setObjectName(QStringLiteral("CBDescricao"));
}

// An empty choice stands for all accounts and selects the grouped layout; a name is first turned
// into its code, as the rows and the rate are read by code.
void TFPar_Rel_CCorrente::Rodar()
{
    const QString nome = Escolha(CBDescricao);
    if (nome.isEmpty()) {
        finance::ccorrente::Extrato e = finance::ccorrente::Ler(m_banco, QString(), Inicio(), Fim());
        TFRel_TotalCCAnalitico r(e, core::DadosEmpresaRelatorio(m_banco), Inicio(), Fim());
        // The report and the Extrato it refers to are both locals, so printing must be over when
        // Mostrar returns. The Extrato is declared first and is thus destroyed last.
        Mostrar(r);
        return;
    }
    const QString codigo = finance::ccorrente::CodigoDoNome(m_banco, nome);
    finance::ccorrente::Extrato e = finance::ccorrente::Ler(m_banco, codigo, Inicio(), Fim());
    if (codigo.isEmpty()) e.anteriores.clear();
    TFRel_CCorrente r(e, core::DadosEmpresaRelatorio(m_banco), nome, finance::ccorrente::Taxa(m_banco, codigo), Inicio(),
                      Fim());
    Mostrar(r);
}

namespace finance {

// Only the factories are stored here. The tables are declared and the database is fetched each
// time a factory runs, in that order, because the window's constructor may already read from the
// database.
void RegistrarRelatoriosContas()
{
    comandos::RegistrarJanela(QStringLiteral("TFPar_Rel_CCorrente"), []() -> QWidget* {
        DeclararTabelas();
        return new TFPar_Rel_CCorrente(bd::Bancos().Database1);
    });
    comandos::RegistrarJanela(QStringLiteral("TFPar_Tot_Despesas"), []() -> QWidget* {
        DeclararTabelas();
        return new TFPar_Tot_Despesas(bd::Bancos().Database1);
    });
    comandos::RegistrarJanelaUnica(QStringLiteral("TFSaldos"), []() -> QWidget* {
        DeclararTabelas();
        return new TFSaldos(bd::Bancos().Database1);
    });
}

}
