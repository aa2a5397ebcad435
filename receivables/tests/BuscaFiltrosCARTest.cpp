// Searching and filtering the receivables window as a clerk does: each
// search key typed into the search edit and Enter, the misses with their
// messages and the current row kept; the period, the second box, the
// carrier and the chart-of-accounts filters in combination, the total
// always the sum of the rows shown.
#include "core/Comandos.h"
#include "core/UDataModule1.h"
#include "core/testsupport/BancoAplicacao.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "receivables/UCARBaixa.h"
#include "sales/TabelasVendas.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <set>

namespace {

// A fixed day handed to the window in these tests, so the expected rows do not depend on the day
// the suite runs. It falls before the due date of each open title below, the earliest being
// 10/06/2026.
const QDate kHojeBusca(2026, 6, 5);

// The titles of the fixture and what the filters read of them.
struct TituloBusca {
    const char* doc;
    // Joins the title to its row in Vendas, which holds the seller, the order, the NFS and the
    // carrier. SetUp writes no sale for "000003", so AVULSO has none of these and must drop out
    // when one of them is filtered on.
    const char* chave;
    const char* cliente;
    QDate vencimento, emissao;
    double valor;
    const char* tipo;      // receipt type ("01" DINHEIRO/DN, "02" BOLETO/BL)
    // Key of the Operacoes row; the second box shows it together with the description, as in "10 -
    // BANCO A".
    const char* portador;
    // An empty text here, as in `nosso`, is stored as NULL and not as an empty string.
    const char* cheque;
    const char* nosso;
};
// The rows overlap so that a search has to choose between near matches: 15/06 falls in both 2026
// and 2027, 1234 and 1234.56 share their whole part, and two bank numbers begin with "00012". A
// changed value here shifts the expectations of the search table and of the filter combinations
// alike.
const QList<TituloBusca> kTitulosBusca = {
    {"NF-100/1", "000001", "C1", {2026, 6, 10}, {2026, 5, 1}, 1234.56, "01", "10", "AB123", "00012_3"},
    {"NF-100/2", "000001", "C1", {2026, 7, 15}, {2026, 5, 1}, 500, "02", "20", "", "000129"},
    {"NF-200/1", "000002", "C2", {2026, 6, 15}, {2026, 6, 1}, 99.9, "01", "10", "", "50%OFF"},
    {"AVULSO", "000003", "C2", {2027, 6, 15}, {2026, 6, 3}, 1234, "02", "20", "", ""},
};

// Typed on the back-end, so the same titles, clients and sales are written to a database of each
// kind and the same expectations must hold on them.
template <class B>
class BuscaCAR : public coreteste::BancoAplicacao<B> {
protected:
    // The sales tables are declared too because SetUp fills Vendas, from which the seller, order,
    // NFS and carrier are read.
    BuscaCAR() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas}) {}

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so without this check
        // the inserts below would still run with the test already marked as skipped.
        if (::testing::Test::IsSkipped()) return;
        // ALFA's CGC is stored with its punctuation and BETA's as bare digits, so a CNPJ search
        // has to match both forms.
        this->inserir("Cad_Clientes", {{"Cliente", "C1"}, {"Nome", "ALFA LTDA"}, {"CGC", "12.345.678/0001-90"}, {"PlanoContas", "1.01"}});
        this->inserir("Cad_Clientes", {{"Cliente", "C2"}, {"Nome", "BETA SA"}, {"CGC", "98765432000110"}, {"PlanoContas", "1.02"}});
        // GAMA has a CGC that can be searched for but no chart account, and its one title is
        // settled further down.
        this->inserir("Cad_Clientes", {{"Cliente", "C3"}, {"Nome", "GAMA"}, {"CGC", "11.111.111/0001-11"}});
        this->inserir("Cad_Faturadores", {{"Faturador", "01"}, {"Descricao", "DINHEIRO"}, {"Sigla", "DN"}});
        this->inserir("Cad_Faturadores", {{"Faturador", "02"}, {"Descricao", "BOLETO"}, {"Sigla", "BL"}});
        this->inserir("Operacoes", {{"Operacao", "10"}, {"Descricao", "BANCO A"}});
        this->inserir("Operacoes", {{"Operacao", "20"}, {"Descricao", "BANCO B"}});
        this->inserir("Cad_Vendedor", {{"Vendedor", "V1"}, {"Nome", "JOAO"}});
        this->inserir("Cad_Vendedor", {{"Vendedor", "V2"}, {"Nome", "MARIA"}});
        // The two sales differ in seller, order, NFS and carrier, so a filter on any one of these
        // picks out the titles of a single key: NF-100/1 and NF-100/2 for "000001", NF-200/1 for
        // "000002".
        this->inserir("Vendas", {{"Chave", "000001"}, {"Vendedor", "V1"}, {"Pedido", "P100"}, {"NFS", "5001"}, {"Transportador", "T1"}});
        this->inserir("Vendas", {{"Chave", "000002"}, {"Vendedor", "V2"}, {"Pedido", "P200"}, {"NFS", "6002"}, {"Transportador", "T2"}});
        for (const TituloBusca& t : kTitulosBusca)
            this->inserir("CAReceber", {{"Documento", t.doc}, {"Chave", t.chave}, {"Cliente", t.cliente},
                                        {"Vencimento", t.vencimento}, {"Emissao", t.emissao}, {"Valor", t.valor},
                                        {"Tipo", t.tipo}, {"Portador", t.portador}, {"Criador", "V"},
                                        {"Cheque", *t.cheque ? QVariant(t.cheque) : QVariant()},
                                        {"NossoNumero", *t.nosso ? QVariant(t.nosso) : QVariant()}});
        // GAMA's only title is settled: no title of it in the open view.
        this->inserir("CAReceber", {{"Documento", "PAGO"}, {"Cliente", "C3"}, {"Vencimento", QDate(2026, 6, 1)},
                                    {"Recebimento", QDate(2026, 6, 1)}, {"Origem", "0"}, {"Valor", 10}});
    }

    // Reads the dataset's current record, so a search is judged by where it leaves the cursor and
    // not by what the grid paints.
    static QString documentoAtual(TFCARBaixa& w) { return w.QCAR.FieldByName("Documento").AsString(); }

    // Documents of every row shown, and checks the total is their sum.
    static std::set<QString> linhas(TFCARBaixa& w)
    {
        // A set, because the filter tests ask which titles are shown and not in what order.
        std::set<QString> docs;
        Currency soma;
        // The walk moves the window's own cursor and leaves it past the last row, so a test that
        // cares about the current title must read it before calling this.
        for (w.QCAR.First(); !w.QCAR.Eof(); w.QCAR.Next()) {
            docs.insert(w.QCAR.FieldByName("Documento").AsString());
            soma += w.QCAR.FieldByName("Valor").AsCurrency();
        }
        // The sum is kept in Currency and compared exactly. With no rows it stays at zero, so an
        // empty result must also show a zero total.
        EXPECT_EQ(w.TotalGeral(), soma);
        return docs;
    }
};
TYPED_TEST_SUITE(BuscaCAR, bancoteste::Todos);

TYPED_TEST(BuscaCAR, EachSearchKeyFindsItsTitleAndAMissKeepsTheRow)
{
    TFCARBaixa w(this->d, nullptr, kHojeBusca);
    // The window is really opened here because the search is started by a key press in a focused
    // edit.
    ASSERT_TRUE(janelateste::Abrir(w));
    auto* edit = w.findChild<QLineEdit*>("ELocalizar");
    // The two texts differ in the final full stop alone. The table expects the first for due date,
    // document and value, and the second for cheque, bank number and CNPJ, so they can't be
    // merged.
    const QString miss = "Não há correspondência.", missSQL = "Não há correspondência";
    struct Caso {
        QString legenda, texto, documento, mensagem;   // documento empty: a miss with `mensagem`
    };
    // Rows of one search key stand together, so the button is clicked on only when the key
    // changes. Where several titles match, the expected one is the first in that key's order:
    // "0000" begins all the sale keys and must stop at "000001", and "15/06" must give 2026 before
    // 2027.
    const QList<Caso> casos = {
        {"Vencimento", "15/06/2026", "NF-200/1", {}},
        {"Vencimento", "15/06", "NF-200/1", {}},     // the earlier year first
        {"Vencimento", "15/07", "NF-100/2", {}},
        {"Vencimento", "31/12", {}, miss},
        {"Vencimento", "abc", {}, miss},
        {"Documento", "NF-2", "NF-200/1", {}},
        {"Documento", "nf-1", {}, miss},              // the case as typed
        {"Chave", "0000", "NF-100/1", {}},
        {"Chave", "000003", "AVULSO", {}},
        {"Cliente", "C2", "NF-200/1", {}},            // the client's first due date
        {"Cheque", "ab123", "NF-100/1", {}},          // typed in lower case
        {"Cheque", "AB12", {}, missSQL},              // exact, not a beginning
        {"Nosso Número", "00012", "NF-100/2", {}},    // "000129" sorts first
        {"Nosso Número", "00012_", "NF-100/1", {}},   // "_" is itself, not any character
        {"Nosso Número", "50%", "NF-200/1", {}},
        {"Nosso Número", "5%F", {}, missSQL},         // "%" is itself, not any text
        {"CNPJ <ENTER>", "12345678000190", "NF-100/1", {}},   // stored masked
        {"CNPJ <ENTER>", "98765432", "NF-200/1", {}},         // stored bare, partial
        {"CNPJ <ENTER>", "11111111", {}, missSQL},            // a client with no title in the view
        {"CNPJ <ENTER>", "", {}, missSQL},                    // the mask's blanks alone
        {"NFS", "600", "NF-200/1", {}},
        {"Pedido", "P1", "NF-100/1", {}},
        {"Valor", "1.234,56", "NF-100/1", {}},
        {"Valor", "1.234", "AVULSO", {}},             // 1.234,00 before 1.234,56
        {"Valor", "99,9", "NF-200/1", {}},
        {"Valor", "7,5", {}, miss},
    };
    // Gathers the messages the window raises, so it has to exist before the first search.
    RespostasRoteirizadas respostas;
    for (const Caso& c : casos) {
        const QString legenda = "Localizar por: " + c.legenda;
        // Each click moves on to the next search key. The limit of ten turns a caption that never
        // comes up into a failed assertion instead of an endless loop.
        for (int i = 0; i < 10 && w.Botao("SBLocalizar")->text() != legenda; ++i) w.Botao("SBLocalizar")->click();
        ASSERT_EQ(w.Botao("SBLocalizar")->text(), legenda);
        // The edit must carry an input mask for CNPJ and none for the other keys, so this also
        // catches a mask left behind after moving on.
        EXPECT_EQ(edit->inputMask().isEmpty(), c.legenda != "CNPJ <ENTER>") << c.legenda.toStdString();
        // Starting from the last row exposes a search that looks only forward from the current
        // one, and gives a miss a known row to stay on.
        w.QCAR.Last();
        const QString antes = this->documentoAtual(w);
        edit->setFocus();
        edit->clear();
        edit->setText(c.texto);
        // Without this, the message of an earlier miss would still be there and would fail the
        // next hit, which expects none.
        respostas.limpar();
        janelateste::tecla(edit, Qt::Key_Return);
        const std::string rotulo = (c.legenda + " " + c.texto).toStdString();
        if (c.documento.isEmpty()) {
            // A miss has to do both: give its own message and leave the cursor where it was.
            EXPECT_EQ(respostas.ultimo(), c.mensagem) << rotulo;
            EXPECT_EQ(this->documentoAtual(w), antes) << rotulo;
        } else {
            EXPECT_TRUE(respostas.textos().isEmpty()) << rotulo << " " << respostas.ultimo().toStdString();
            EXPECT_EQ(this->documentoAtual(w), c.documento) << rotulo;
        }
    }
    // Round the cycle back to the due date: the edit is off.
    while (w.Botao("SBLocalizar")->text() != "Localizar por: Vencimento") w.Botao("SBLocalizar")->click();
    EXPECT_FALSE(edit->isEnabled());
    // The field name the window reports has to follow the caption, since the loop above steers by
    // the caption alone.
    EXPECT_EQ(w.CampoLocalizar(), "Vencimento");
}

TYPED_TEST(BuscaCAR, FiltersCombineAndTheTotalFollowsTheRows)
{
    TFCARBaixa w(this->d, nullptr, kHojeBusca);
    auto* inicio = w.findChild<QDateEdit*>("DTPInicio");
    auto* fim = w.findChild<QDateEdit*>("DTPFinal");
    auto* cb = w.findChild<QComboBox*>("CBRecebimento");
    struct Segundo {
        QString item;   // empty: the box off
        // The same condition as the filter, stated on the fixture's fields, so the expected rows
        // come from a source other than the query.
        std::function<bool(const TituloBusca&)> passa;
    };
    // The order matters: entry 0 is the box turned off, and entry n stands for the window's kind n
    // - 1, which the loop below compares with TipoSegundoFiltro. The item texts must match the
    // combo's letter for letter.
    const QList<Segundo> segundos = {
        {{}, [](const TituloBusca&) { return true; }},
        {"DINHEIRO", [](const TituloBusca& t) { return QString(t.tipo) == "01"; }},
        {"ALFA LTDA", [](const TituloBusca& t) { return QString(t.cliente) == "C1"; }},
        {"10 - BANCO A", [](const TituloBusca& t) { return QString(t.portador) == "10"; }},
        {"BL", [](const TituloBusca& t) { return QString(t.tipo) == "02"; }},
        {"MARIA", [](const TituloBusca& t) { return QString(t.chave) == "000002"; }},
        {"P100", [](const TituloBusca& t) { return QString(t.chave) == "000001"; }},
    };
    // Three periods, seven states of the second box and two states each for carrier and account
    // make 84 combinations, run on one window so that leftovers from the previous case would show.
    for (int periodo = 0; periodo < 3; ++periodo)          // off, by due date, by issue date
        for (int tipo = 0; tipo < segundos.size(); ++tipo)
            for (bool transportador : {false, true})
                for (bool conta : {false, true}) {
                    // Each case from a window with no filter on.
                    if (w.Botao("SBFiltrar")->isChecked()) w.Botao("SBFiltrar")->click();
                    // The button is a toggle, so it is clicked only when down; clicking it
                    // regardless would turn the filter on.
                    if (w.Botao("SBRecebimento")->isChecked()) w.Botao("SBRecebimento")->click();
                    w.Consulta().FiltrarTransportador({});
                    w.Consulta().FiltrarPlanoContas({});
                    // Switches between due date and issue date only if the wrong one is set, and
                    // does so while both filters are off.
                    if (w.PeriodoPorEmissao() != (periodo == 2)) w.Botao("SpeedButton4")->click();
                    // The dates are set before the filter button goes down. June takes in the due
                    // dates of NF-100/1 and NF-200/1; the May range below takes in the issue dates
                    // of NF-100/1 and NF-100/2.
                    if (periodo == 1) { inicio->setDate({2026, 6, 1}); fim->setDate({2026, 6, 30}); }
                    if (periodo == 2) { inicio->setDate({2026, 5, 1}); fim->setDate({2026, 5, 31}); }
                    if (periodo) w.Botao("SBFiltrar")->click();
                    if (tipo) {
                        while (w.TipoSegundoFiltro() != tipo - 1) w.Botao("SpeedButton3")->click();
                        // findText gives -1 for an item the combo lacks, which the assertion below
                        // turns into a failure naming the item. The choice comes before the button
                        // because pressing it disables the combo.
                        cb->setCurrentIndex(cb->findText(segundos[tipo].item));
                        ASSERT_GE(cb->currentIndex(), 0) << segundos[tipo].item.toStdString();
                        w.Botao("SBRecebimento")->click();
                        EXPECT_FALSE(cb->isEnabled());
                    }
                    // Carrier and account are set on the query object and not through a control;
                    // an empty text means no filter. Reabrir then reads the rows with the whole
                    // combination in force.
                    w.Consulta().FiltrarTransportador(transportador ? "T1" : "");
                    w.Consulta().FiltrarPlanoContas(conta ? "1.02" : "");
                    w.Reabrir();
                    // Worked out from the fixture by joining the conditions with "and", both ends
                    // of a period included. June with DINHEIRO gives NF-100/1 and NF-200/1; adding
                    // carrier T1 leaves NF-100/1; adding account 1.02 as well leaves nothing,
                    // because T1 carried ALFA's sale and 1.02 is BETA's account.
                    std::set<QString> esperado;
                    for (const TituloBusca& t : kTitulosBusca) {
                        bool ok = segundos[tipo].passa(t);
                        if (periodo == 1) ok = ok && t.vencimento >= QDate(2026, 6, 1) && t.vencimento <= QDate(2026, 6, 30);
                        if (periodo == 2) ok = ok && t.emissao >= QDate(2026, 5, 1) && t.emissao <= QDate(2026, 5, 31);
                        if (transportador) ok = ok && QString(t.chave) == "000001";
                        if (conta) ok = ok && QString(t.cliente) == "C2";
                        if (ok) esperado.insert(t.doc);
                    }
                    EXPECT_EQ(this->linhas(w), esperado)
                        << "periodo " << periodo << " tipo " << tipo << " transp " << transportador << " conta " << conta;
                }
}

TYPED_TEST(BuscaCAR, ReleasingOneFilterKeepsTheOtherAndAViewChangeDropsTheSecondBox)
{
    TFCARBaixa w(this->d, nullptr, kHojeBusca);
    auto* cb = w.findChild<QComboBox*>("CBRecebimento");
    w.findChild<QDateEdit*>("DTPInicio")->setDate({2026, 6, 1});
    w.findChild<QDateEdit*>("DTPFinal")->setDate({2026, 6, 30});
    w.Botao("SBFiltrar")->click();
    EXPECT_FALSE(w.findChild<QDateEdit*>("DTPInicio")->isEnabled());
    cb->setCurrentIndex(cb->findText("BOLETO"));
    w.Botao("SBRecebimento")->click();
    // The BOLETO titles fall due in July 2026 and June 2027, so June 2026 leaves no row and linhas
    // expects a zero total.
    EXPECT_EQ(this->linhas(w), std::set<QString>{});
    // Releasing the period leaves the receipt type on.
    w.Botao("SBFiltrar")->click();
    EXPECT_TRUE(w.findChild<QDateEdit*>("DTPInicio")->isEnabled());
    EXPECT_EQ(this->linhas(w), (std::set<QString>{"NF-100/2", "AVULSO"}));
    // A view change releases the second box and keeps the period.
    w.Botao("SBFiltrar")->click();
    w.Botao("SBAltera")->click();   // sold titles: none
    EXPECT_FALSE(w.Botao("SBRecebimento")->isChecked());
    EXPECT_TRUE(cb->isEnabled());
    EXPECT_TRUE(w.Botao("SBFiltrar")->isChecked());
    // With the click above this makes five, a full turn through the views. The two June titles
    // that follow show that the period was still applied after the turn.
    for (int i = 0; i < 4; ++i) w.Botao("SBAltera")->click();   // back to the open view
    EXPECT_EQ(this->linhas(w), (std::set<QString>{"NF-100/1", "NF-200/1"}));
    // Switching the period's kind with the second box on releases both.
    cb->setCurrentIndex(cb->findText("DINHEIRO"));
    w.Botao("SBRecebimento")->click();
    w.Botao("SpeedButton4")->click();
    EXPECT_FALSE(w.Botao("SBFiltrar")->isChecked());
    EXPECT_FALSE(w.Botao("SBRecebimento")->isChecked());
    EXPECT_EQ(w.findChild<QGroupBox*>("GBFiltro")->title(), "Filtro por emissão");
    // Four is the whole open view, so neither the period nor DINHEIRO is still narrowing it.
    EXPECT_EQ(this->linhas(w).size(), 4u);
    // The kinds' captions cycle back, the combo refilled sorted.
    QStringList legendas;
    // Six clicks pass through the six kinds and end on the starting one, so the last caption is
    // the one the box opened with.
    for (int i = 0; i < 6; ++i) {
        w.Botao("SpeedButton3")->click();
        legendas << w.findChild<QGroupBox*>("grpbxFiltroRecebimentoCliente")->title();
        if (i == 0) { EXPECT_EQ(cb->itemText(0), "ALFA LTDA"); }   // clients with titles, by name
        // GAMA is counted although its one title is settled: the list is drawn from clients with
        // titles, not from the rows on view.
        if (i == 0) { EXPECT_EQ(cb->count(), 3); }
    }
    EXPECT_EQ(legendas, (QStringList{"Filtro por cliente", "Filtro por portador", "Filtro por recebimento (Sigla)",
                                     "Filtro por vendedor", "Filtro por pré venda", "Filtro por recebimento"}));
    EXPECT_EQ(cb->itemText(0), "BOLETO");
}

TYPED_TEST(BuscaCAR, ChoosingTheClientForTheFilterSelectsItsItem)
{
    // Replaces the client lookup with one that answers C2 at once. It is declared before the
    // window and so outlives it.
    coreteste::ComandosRegistrados r(
        [] {
            comandos::RegistrarConsulta("TFClientes", [] { return std::optional(ui::Escolha(QStringLiteral("C2"))); });
        },
        {"TFClientes"});
    TFCARBaixa w(this->d, nullptr, kHojeBusca);
    auto* cb = w.findChild<QComboBox*>("CBRecebimento");
    // Only while the box filters by client.
    w.Item("EscolherCliente")->trigger();
    // The box still filters by receipt type, so the chosen client must not disturb its item.
    EXPECT_EQ(cb->currentText(), "BOLETO");
    w.Botao("SpeedButton3")->click();
    w.Item("EscolherCliente")->trigger();
    // The lookup returns the code C2 while the combo shows names, so the choice has to be
    // translated to BETA SA.
    EXPECT_EQ(cb->currentText(), "BETA SA");
    w.Botao("SBRecebimento")->click();
    EXPECT_EQ(this->linhas(w), (std::set<QString>{"NF-200/1", "AVULSO"}));
}

}  // namespace
