// Client and supplier positions: the rows each list selects on every
// back-end, the interest and delay columns, the party chosen by name.
#include "core/Comandos.h"
#include "core/Perfil.h"
#include "core/UDataModule1.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/UParPosicaoCliente.h"
#include "platform/testsupport/Janelas.h"
#include "finance/PosicaoParte.h"
#include "finance/TabelasFinanceiro.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

using bancoteste::Todos;
namespace ps = finance::posicao;

namespace {

// Checks the positions of clients and suppliers: which titles each list selects, how delay,
// interest and averages come out, and how a name leads to a code. The helpers car() and cap()
// write a plain open title and let a test change single fields, so each row differs from the
// default just where the test needs it. The first tests read the lists directly with this date as
// today, which keeps the delays the same on any day the tests run. The window tests set the same
// date, replace the display of the report with a callback and look for document names in its text.
const QDate kHojePS(2026, 3, 15);
QDate diaPS(int d) { return QDate(2026, 3, d); }

// Walks the whole source and leaves the cursor past the last row, so a caller must call first()
// before reading it again. A blank field comes back as an empty string.
QStringList colunaPS(report::MemoryDataSource& m, const QString& campo)
{
    QStringList r;
    for (m.first(); !m.eof(); m.next()) r << m.value(campo).toString();
    return r;
}

}

template <class B>
class PosicaoRel : public coreteste::BancoAplicacao<B> {
protected:
    PosicaoRel()
        : coreteste::BancoAplicacao<B>({finance::DeclararTabelas, stock::DeclararTabelas, sales::DeclararTabelas,
                                        receivables::DeclararTabelas},
                                       true)
    {
    }
    // Writes the master rows that the titles refer to; the titles themselves are left to each
    // test. Nothing is written when the base set-up has skipped the test.
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped()) return;
        this->inserir(QStringLiteral("Cad_Faturadores"), {{"Faturador", "01"}, {"Descricao", "Boleto"}});
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "01"}, {"Descricao", "Carteira"}});
        // Shares its name with client 00011, so a search by name has to choose between them. The
        // apostrophe also puts a quote character into the searched value.
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00010"}, {"Nome", "Casa D'Ávila"}, {"Taxa", 3.0},
                                                       {"Banco2", "Rua da Cobrança 1"}});
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00011"}, {"Nome", "Casa D'Ávila"}, {"Taxa", 0.0}});
        // A code of four characters that is also the start of "00010", used to show that codes are
        // compared whole.
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "0001"}, {"Nome", "Quatro Dígitos"}, {"Taxa", 0.0}});
        // Carries the key that car() gives its titles, so those titles have a sale.
        this->inserir(QStringLiteral("Vendas"), {{"Chave", "000001"}, {"Documento", "NF1"}, {"Pedido", "77"}});
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "00001"}, {"RazaoSocial", "Alfa Pneus"}, {"Transportador", "F"}});
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "00002"}, {"RazaoSocial", "Rota Cargas"}, {"Transportador", "T"}});
        // The same name as supplier 00001 but marked as a carrier, so a search by this name must
        // prefer the row that is not a carrier.
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "00003"}, {"RazaoSocial", "Alfa Pneus"}, {"Transportador", "T"}});
    }
    // By default an open title of 1000 issued on the 1st. Entries in extra replace defaults of the
    // same name, because insert() overwrites an existing key.
    void car(const char* doc, int vencimento, QVariantMap extra = {}, const char* cliente = "00010")
    {
        QVariantMap v{{"Chave", "000001"}, {"Cliente", cliente}, {"Documento", doc}, {"Emissao", diaPS(1)},
                      {"Vencimento", diaPS(vencimento)}, {"Valor", 1000.0}, {"Tipo", "01"}, {"Portador", "01"}, {"Cancelado", "F"}};
        for (auto it = extra.begin(); it != extra.end(); ++it) v.insert(it.key(), it.value());
        this->inserir(QStringLiteral("CAReceber"), v);
    }
    // Works as car() does, with 100 as the value. Since extra is applied last, it can also replace
    // the due date given as a day of March or the supplier.
    void cap(const char* doc, int vencimento, QVariantMap extra = {})
    {
        QVariantMap v{{"Chave", "000001"}, {"Fornecedor", "00001"}, {"Documento", doc}, {"Emissao", diaPS(1)},
                      {"Vencimento", diaPS(vencimento)}, {"Valor", 100.0}, {"Tipo", "01"}, {"Cancelado", "F"}};
        for (auto it = extra.begin(); it != extra.end(); ++it) v.insert(it.key(), it.value());
        this->inserir(QStringLiteral("CAPagar"), v);
    }
    // Start, end and today, in that order. With today on the 15th, a title due on the 10th is
    // overdue and one due on the 20th is not.
    ps::Periodo periodo() { return {diaPS(1), diaPS(31), kHojePS}; }
    // The rate is an argument of its own here and is not taken from the client's row.
    QStringList docsCliente(ps::ListaCliente l, double taxa = 3.0, const char* cliente = "00010")
    {
        auto m = ps::LerCliente(this->d, l, QString::fromLatin1(cliente), taxa, periodo());
        return colunaPS(m, QStringLiteral("Documento"));
    }
    QStringList docsFornecedor(ps::ListaFornecedor l, const QString& f = QStringLiteral("00001"))
    {
        auto m = ps::LerFornecedor(this->d, l, f, periodo());
        return colunaPS(m, QStringLiteral("Documento"));
    }
};
TYPED_TEST_SUITE(PosicaoRel, Todos);

TYPED_TEST(PosicaoRel, ClientListsSelectTheirTitles)
{
    this->car("A-VENCIDO", 10);
    this->car("B-AVENCER", 20);
    // Origin "JU" stays in the overdue list but is left out of the complete list of open titles.
    this->car("C-JUROS", 5, {{"Origem", "JU"}});
    // Due after today with origin "JU": neither the list of titles to fall due nor the complete
    // open list takes it.
    this->car("D-JUROS-FUT", 25, {{"Origem", "JU"}});
    // Received, but its commission date lies after today: still open in the open-titles list.
    this->car("E-COMISSAO", 12, {{"Recebimento", diaPS(12)}, {"DataComissao", diaPS(20)}});
    // Received without a later commission date, so unlike E it appears in the received lists and
    // not among the overdue ones.
    this->car("F-RECEBIDO", 8, {{"Recebimento", diaPS(10)}});
    this->car("G-CANCELADO", 9, {{"Cancelado", "T"}});
    // Open and overdue by its dates, yet origin "PA" keeps it out of all five lists.
    this->car("H-PARCIAL", 9, {{"Origem", "PA"}});
    // Merged under number 7: the plain received list shows it and the complete one does not.
    this->car("I-UNIFICADO", 9, {{"Recebimento", diaPS(11)}, {"Unificado", 7}});
    // Has the same number 7 but origin "UN", and stays in both received lists, so the complete
    // list shows the merged title without its parts.
    this->car("J-UN", 9, {{"Recebimento", diaPS(11)}, {"Origem", "UN"}, {"Unificado", 7}});
    // Written without car(), since its key 999999 has no sale in Vendas. None of the lists below
    // shows it.
    this->inserir(QStringLiteral("CAReceber"), {{"Chave", "999999"}, {"Cliente", "00010"}, {"Documento", "K-SEMVENDA"},
                                                {"Vencimento", diaPS(2)}, {"Valor", 5.0}, {"Cancelado", "F"}});

    // The rows do not follow the due date: C is due on the 5th and comes after A, due on the 10th.
    EXPECT_EQ(this->docsCliente(ps::ListaCliente::Vencidos), (QStringList{"A-VENCIDO", "C-JUROS", "E-COMISSAO"}));
    EXPECT_EQ(this->docsCliente(ps::ListaCliente::AVencer), (QStringList{"B-AVENCER"}));
    EXPECT_EQ(this->docsCliente(ps::ListaCliente::AbertosCompleto), (QStringList{"A-VENCIDO", "B-AVENCER"}));
    EXPECT_EQ(this->docsCliente(ps::ListaCliente::Recebidos),
              (QStringList{"E-COMISSAO", "F-RECEBIDO", "I-UNIFICADO", "J-UN"}));
    EXPECT_EQ(this->docsCliente(ps::ListaCliente::RecebidosCompleto), (QStringList{"E-COMISSAO", "F-RECEBIDO", "J-UN"}));
}

TYPED_TEST(PosicaoRel, InterestDelayAndAverage)
{
    this->car("A", 10);   // 5 days late at 3 % a month: 1000 + 1000 × 5 × 3 / 3000 = 1005
    this->car("B", 20);   // not due
    auto m = ps::LerCliente(this->d, ps::ListaCliente::AbertosCompleto, QStringLiteral("00010"), 3.0, this->periodo());
    // A title that is not yet due shows a delay of 0 and not a negative number.
    EXPECT_EQ(colunaPS(m, QStringLiteral("Atraso")), (QStringList{"5", "0"}));
    // colunaPS() has left the cursor at the end, so the source must go back to the first row,
    // title A.
    m.first();
    EXPECT_EQ(m.value(QStringLiteral("Atualizado")).template value<Currency>(), Currency::fromDouble(1005));
    // A rate of 0 gives the value itself.
    auto z = ps::LerCliente(this->d, ps::ListaCliente::Vencidos, QStringLiteral("00010"), 0.0, this->periodo());
    z.first();
    EXPECT_EQ(z.value(QStringLiteral("Atualizado")).template value<Currency>(), Currency::fromDouble(1000));

    // Nothing received: the average is blank, not a division by zero.
    auto vazio = ps::LerCliente(this->d, ps::ListaCliente::Recebidos, QStringLiteral("00010"), 3.0, this->periodo());
    EXPECT_FALSE(ps::MediaAtraso(vazio).has_value());
    this->car("C", 10, {{"Recebimento", diaPS(14)}});   // 4 days late
    this->car("D", 10, {{"Recebimento", diaPS(8)}});    // 2 days early
    auto r = ps::LerCliente(this->d, ps::ListaCliente::Recebidos, QStringLiteral("00010"), 3.0, this->periodo());
    // The delay on receipt keeps its sign: 14 - 10 = 4 and 8 - 10 = -2. The positive column leaves
    // the early one blank.
    EXPECT_EQ(colunaPS(r, QStringLiteral("AtrasoRecebido")), (QStringList{"4", "-2"}));
    EXPECT_EQ(colunaPS(r, QStringLiteral("AtrasoPositivo")), (QStringList{"4", ""}));
    // The mean uses the signed delays: (4 - 2) / 2 = 1. Leaving out the early receipt would give
    // 4.
    EXPECT_DOUBLE_EQ(*ps::MediaAtraso(r), 1.0);
}

TYPED_TEST(PosicaoRel, ClientByNameTakesTheFirstAndTheWholeCodeCounts)
{
    const auto c = ps::LerClientePorNome(this->d, QStringLiteral("Casa D'Ávila"));
    // An ASSERT, because reading through an empty optional below would be undefined behaviour.
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->codigo, QStringLiteral("00010"));
    EXPECT_EQ(c->cobranca[0], QStringLiteral("Rua da Cobrança 1"));
    EXPECT_EQ(ps::LerClientePorCodigo(this->d, QStringLiteral("00011"))->codigo, QStringLiteral("00011"));
    EXPECT_FALSE(ps::LerClientePorNome(this->d, QStringLiteral("Ninguém")).has_value());
    // "0001" and "00010" share four characters: each lists only its own titles.
    this->car("DO-00010", 10);
    this->car("DO-0001", 10, {}, "0001");
    // A match on the first four characters would list DO-00010 here as well.
    EXPECT_EQ(this->docsCliente(ps::ListaCliente::Vencidos, 0, "0001"), (QStringList{"DO-0001"}));
    EXPECT_EQ(this->docsCliente(ps::ListaCliente::Vencidos, 0, "00010"), (QStringList{"DO-00010"}));
}

TYPED_TEST(PosicaoRel, SupplierListsDelaysAndRunningTotal)
{
    this->cap("A-ABERTO", 10);
    this->cap("B-ABERTO", 20);
    // The due date in extra replaces the 5th, so the title falls on 2 April, after the end of the
    // period.
    this->cap("C-FORA", 5, {{"Vencimento", QDate(2026, 4, 2)}});
    this->cap("D-PAGO-NULO", 8, {{"Pagamento", diaPS(12)}});                     // 4 days late, no origin
    // Paid three days early; the supplier list shows 0, where the client's column for receipts
    // would show -3.
    this->cap("E-PAGO-CEDO", 12, {{"Pagamento", diaPS(9)}, {"Origem", "BX"}});  // early: 0
    this->cap("F-PARCIAL", 12, {{"Pagamento", diaPS(9)}, {"Origem", "PA"}});
    this->cap("G-CANCELADO", 12, {{"Cancelado", "T"}});

    auto abertos = ps::LerFornecedor(this->d, ps::ListaFornecedor::Abertos, QStringLiteral("00001"), this->periodo());
    EXPECT_EQ(colunaPS(abertos, QStringLiteral("Documento")), (QStringList{"A-ABERTO", "B-ABERTO"}));
    EXPECT_EQ(colunaPS(abertos, QStringLiteral("Atraso")), (QStringList{"5", "0"}));
    QList<Currency> totais;
    for (abertos.first(); !abertos.eof(); abertos.next()) totais << abertos.value(QStringLiteral("Total")).template value<Currency>();
    // Total adds up from row to row: 100 after the first title, 200 after the second.
    EXPECT_EQ(totais, (QList<Currency>{Currency::fromDouble(100), Currency::fromDouble(200)}));

    auto pagos = ps::LerFornecedor(this->d, ps::ListaFornecedor::Pagos, QStringLiteral("00001"), this->periodo());
    EXPECT_EQ(colunaPS(pagos, QStringLiteral("Documento")), (QStringList{"D-PAGO-NULO", "E-PAGO-CEDO"}));
    EXPECT_EQ(colunaPS(pagos, QStringLiteral("Atraso")), (QStringList{"4", "0"}));
    // D has no origin and is missing here, although the plain list of paid titles shows it.
    EXPECT_EQ(this->docsFornecedor(ps::ListaFornecedor::PagosCompleto), (QStringList{"E-PAGO-CEDO"}));
}

TYPED_TEST(PosicaoRel, SupplierNameFindsTheSupplierThenTheCarrier)
{
    EXPECT_EQ(ps::CodigoFornecedor(this->d, QStringLiteral("Alfa Pneus")), QStringLiteral("00001"));
    EXPECT_EQ(ps::CodigoFornecedor(this->d, QStringLiteral("Rota Cargas")), QStringLiteral("00002"));
    EXPECT_EQ(ps::CodigoFornecedor(this->d, QStringLiteral("Ninguém")), QString());
    // The list keeps both rows of the repeated name and comes sorted by name.
    EXPECT_EQ(ps::NomesFornecedores(this->d), (QStringList{"Alfa Pneus", "Alfa Pneus", "Rota Cargas"}));
}

namespace {

// Does nothing unless the environment variable names a folder for the pictures. The report may be
// null, in which case just the window is saved.
void fotoPS(QWidget& w, report::Report* r, const QString& nome)
{
    if (!qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA")) return;
    const QDir pasta(qEnvironmentVariable("PRADOMERIS_CAPTURA"));
    w.grab().save(pasta.filePath(QStringLiteral("80-%1.png").arg(nome)));
    if (r) r->renderPage(0, 110).save(pasta.filePath(QStringLiteral("80-%1-rel.png").arg(nome)));
}

}

TYPED_TEST(PosicaoRel, ClientWindowPrintsEachKindByListAndByF2)
{
    this->inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", "Transportes Pradomeris Ltda"}});
    this->car("VENCIDO-1", 10);
    this->car("AVENCER-1", 20);
    this->car("DO-00011", 10, {}, "00011");
    // Stands in for the client search and answers 00011 at once, so the test needs nobody to pick
    // a row.
    comandos::RegistrarConsulta(QStringLiteral("TFClientes"),
                                [] { return std::optional(ui::Escolha(QStringLiteral("00011"))); });
    // The destructor removes the registered search even when an ASSERT leaves the test early;
    // otherwise later tests would still find it.
    struct Tirar {
        ~Tirar() { comandos::Remover(QStringLiteral("TFClientes")); }
    } tirar;
    TFParPosicaoCliente w(this->d);
    // Compared with the real date, since the window fills in this default before the test sets
    // hoje.
    EXPECT_EQ(w.DTPInicio->date(), QDate::currentDate().addDays(-1));
    EXPECT_EQ(w.CBTipo->currentText(), u"Títulos em aberto");
    w.hoje = kHojePS;
    w.DTPInicio->setDate(diaPS(1));
    w.DTPFinal->setDate(diaPS(31));
    QStringList impressos;
    // Lets the callback take pictures of the first report alone; later ones add just their text.
    bool foto = true;
    w.mostrar = [&](report::Report& r) {

        impressos << r.textLines().join(u'\n');
        if (foto) fotoPS(w, &r, QStringLiteral("TFParPosicaoCliente"));
        foto = false;
    };
    w.CBClientes->setCurrentText(QStringLiteral("Casa D'Ávila"));
    EXPECT_EQ(w.CodigoCliente(), u"00010") << "the list takes the first of the name";
    w.Executar();
    ASSERT_EQ(impressos.size(), 1);
    // The list of open titles prints overdue titles and those still to fall due in one report, so
    // a single call to Executar covers both headings.
    EXPECT_TRUE(impressos[0].contains(u"Títulos vencidos:")) << impressos[0].toStdString();
    EXPECT_TRUE(impressos[0].contains(u"Títulos a vencer:"));
    // This text was stored in the client's field Banco2 and reaches the report as the billing
    // address.
    EXPECT_TRUE(impressos[0].contains(u"Rua da Cobrança 1"));
    EXPECT_TRUE(impressos[0].contains(u"VENCIDO-1"));
    EXPECT_FALSE(impressos[0].contains(u"DO-00011"));

    // The name in the box is the same for both clients, so the window has to keep the chosen code;
    // looking the name up again would lead back to 00010.
    w.Clientes1Click();
    EXPECT_EQ(w.CodigoCliente(), u"00011") << "F2 takes the chosen one of the same name";
    w.CBTipo->setCurrentText(QStringLiteral("Títulos recebidos"));
    w.Executar();
    ASSERT_EQ(impressos.size(), 2);
    EXPECT_TRUE(impressos[1].contains(u"Atraso médio:"));
    // Client 00011 has one open title and no receipt, so there is no delay to average.
    EXPECT_FALSE(impressos[1].contains(u"nan")) << "no receipt: blank average";
    w.CBTipo->setCurrentText(QStringLiteral("Posição completa"));
    w.Executar();
    ASSERT_EQ(impressos.size(), 3);
    EXPECT_TRUE(impressos[2].contains(u"DO-00011"));
    EXPECT_TRUE(impressos[2].contains(u"Títulos recebidos:") || !impressos[2].contains(u"VENCIDO-1"));
}

TYPED_TEST(PosicaoRel, SupplierWindowFindsTheCarrierAndStaysOpenWithNF79)
{
    this->inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", "Transportes Pradomeris Ltda"}});
    // Moves the title to the carrier 00002, while the next one stays with the default supplier
    // 00001. The printed text then shows which of the two was looked up.
    this->cap("DO-TRANSP", 10, {{"Fornecedor", "00002"}});
    this->cap("DO-FORN", 10);
    TFParPosicaoFornecedor w(this->d);
    EXPECT_EQ(w.CBTipo->currentText(), u"Títulos em aberto");
    w.hoje = kHojePS;
    w.DTPInicio->setDate(diaPS(1));
    w.DTPFinal->setDate(diaPS(31));
    QStringList impressos;
    bool foto = true;
    w.mostrar = [&](report::Report& r) {

        impressos << r.textLines().join(u'\n');
        if (foto) fotoPS(w, &r, QStringLiteral("TFParPosicaoFornecedor"));
        foto = false;
    };
    // The window must be visible first, or the checks of isVisible() after Executar would prove
    // nothing.
    w.show();
    perfil::Marcar(79);
    w.CBFornecedor->setCurrentText(QStringLiteral("Rota Cargas"));
    w.Executar();
    EXPECT_TRUE(w.isVisible()) << "NF79 keeps the window open";
    // Clears switch 79 before the two runs below, which expect the window to close.
    perfil::Iniciar(0);
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_TRUE(impressos[0].contains(u"DO-TRANSP"));
    EXPECT_FALSE(impressos[0].contains(u"DO-FORN"));
    for (const char* k : {"Títulos pagos", "Completo"}) {
        w.CBTipo->setCurrentText(QString::fromUtf8(k));
        // The second pass works on a window that may already be closed; Executar still prints,
        // which brings the count to three.
        w.Executar();
    }
    EXPECT_EQ(impressos.size(), 3);
    EXPECT_FALSE(w.isVisible()) << "without NF79 or NF52 it closes";
}
