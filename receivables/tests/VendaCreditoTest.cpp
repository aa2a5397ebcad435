// The sale of credit on every back-end: the cash rows of the titles and of
// the whole sale, the sold titles and their audit rows, the net amount
// equal to or above the face value, the account kept, the competence of
// the whole-sale rows, a failure part-way undoing everything; and the
// dialog and the button as a clerk uses them.
#include "core/Perfil.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "receivables/TitulosReceber.h"
#include "receivables/UCARBaixa.h"
#include "receivables/UVendaCredito.h"
#include "receivables/VendaCredito.h"
#include "sales/TabelasVendas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

using namespace receivables;

namespace {

// Sells titles with VenderCredito and compares what is left in the cash book Caixa, in CAReceber
// and in LogSeguranca, first by direct calls and then through the button of TFCARBaixa. A sale
// posts one credit for each title on the buyer's operation, a transfer of the net amount out of
// that operation into the crediting one, and a cost row of net less face value. The helpers
// caixa() and vendido() turn rows into text joined by semicolons, so a whole posting is compared
// at once. A refused or failed sale must leave no trace in the three tables.
const QDate kDataVenda(2026, 6, 20);
// Five days before the date of sale, so a stored 2026-06-20 can't have come from the window's own
// idea of today.
const QDate kHojeVenda(2026, 6, 15);

}

// Typed on the back-end B, so the same postings are expected from each of them; stored values are
// converted before they are compared.
template <class B>
class VendaCreditoCAR : public coreteste::BancoAplicacao<B> {
protected:
    VendaCreditoCAR()
        : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas, finance::DeclararTabelas},
                                       true)
    {
    }

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // The base may have skipped the test for this back-end; its return does not end this
        // function, so the seeding is stopped here.
        if (this->IsSkipped()) return;
        // This user name is expected again in AuditoriaBaixa and in the audit rows.
        this->Entrar(QStringLiteral("COBRANCA1"));
        // The client has an account of its own, 3.1, yet the titles' cash rows are expected on
        // "AU" when the sale names no account.
        this->inserir("Cad_Clientes", {{"Cliente", "C1"}, {"Nome", "ALFA LTDA"}, {"PlanoContas", "3.1"}});
        // 01 bears the titles before the sale, 07 is the buyer and 02 receives the net amount.
        // They are inserted out of alphabetical order, so the sorted list expected from the dialog
        // is not just the order of insertion.
        this->inserir("Operacoes", {{"Operacao", "01"}, {"Descricao", "CAIXA"}});
        this->inserir("Operacoes", {{"Operacao", "07"}, {"Descricao", "FACTORING SUL"}});
        this->inserir("Operacoes", {{"Operacao", "02"}, {"Descricao", "BANCO"}});
        // TipoDespesa decides where an account is offered: 'T' in the list of costs, 'F' in the
        // list of accounts for the titles' rows.
        this->inserir("Despesas", {{"Despesa", "4.01"}, {"Descricao", "JUROS DE DESCONTO"}, {"TipoDespesa", "T"}});
        this->inserir("Despesas", {{"Despesa", "1.05"}, {"Descricao", "DUPLICATAS"}, {"TipoDespesa", "F"}});
    }

    // Returns the Chave2 of the new title, the key that VenderCredito takes. The issue date
    // matters because it becomes the competence of the cash row, and criador "P" gives that row
    // the origin PDV instead of CAR.
    qint64 titulo(const QString& documento, double valor, const QDate& emissao = QDate(2026, 5, 2),
                  const QString& criador = QStringLiteral("V"))
    {
        CamposTitulo c;
        c.definir(QStringLiteral("Chave"), QStringLiteral("00009"))
            .definir(QStringLiteral("Documento"), documento)
            .definir(QStringLiteral("Cliente"), QStringLiteral("C1"))
            .definir(QStringLiteral("Emissao"), emissao)
            .definir(QStringLiteral("Vencimento"), QDate(2026, 7, 10))
            .definir(QStringLiteral("Valor"), Currency::fromDouble(valor))
            .definir(QStringLiteral("Portador"), QStringLiteral("01"))
            .definir(QStringLiteral("Criador"), criador)
            .definir(QStringLiteral("PP"), QStringLiteral("T"));
        return InserirTitulo(this->d, c);
    }

    // The tests vary just the net amount and the account. An empty conta leaves the titles' rows
    // on "AU", and er = true shows up as 'T' in the ER column.
    ParametrosVendaCredito parametros(double liquido, const QString& conta = {})
    {
        ParametrosVendaCredito p;
        p.data = kDataVenda;
        p.operacaoCompra = QStringLiteral("07");
        p.operacaoCredito = QStringLiteral("02");
        p.despesa = QStringLiteral("4.01");
        p.contaCredito = conta;
        p.liquido = Currency::fromDouble(liquido);
        p.er = true;
        return p;
    }

    // The cash book in posting order: history; amount; operation; account;
    // debit; origin; ER; competence; Chave3.
    QStringList caixa()
    {
        QStringList r;
        // Ordering by Chave gives the order of posting, on which the checks by position depend.
        db::sql::Statement q = db::sql::exec(
            this->d, QStringLiteral("SELECT Historico, Valor, Operacao, Despesa, Debito, Origem, ER, Competencia, Chave3 "
                                    "FROM Caixa ORDER BY Chave"));
        const db::Backend b = this->d.backend();
        while (q->next()) {
            // Money is stored in a form that depends on the back-end, so it is converted to the
            // raw amount first and then printed with two decimals, such as 600.00.
            const Currency v = Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, q->value(1)).toLongLong());
            // A null Chave3 becomes an empty last field. Rows of a title therefore end with its
            // key, and rows of the whole sale end with a bare semicolon.
            r << QStringList{q->value(0).toString(), v.toPlainString(2), q->value(2).toString(), q->value(3).toString(),
                             q->value(4).toString(), q->value(5).toString(), q->value(6).toString(),
                             db::sql::fromDb(b, db::FieldType::DateTime, q->value(7)).toDateTime().date().toString(Qt::ISODate),
                             q->value(8).isNull() ? QString() : QString::number(q->value(8).toLongLong())}
                     .join(u';');
        }
        return r;
    }

    // Joins the date of sale, the bearer, the commission date and the user who sold, in that
    // order.
    QString vendido(qint64 chave2)
    {
        // The result is used without a check, so chave2 has to be the key of an existing title.
        const std::optional<Titulo> t = LerTitulo(this->d, chave2);
        return QStringList{t->data(QStringLiteral("DataVendaCredito")).toString(Qt::ISODate), t->texto(QStringLiteral("Portador")),
                           t->data(QStringLiteral("DataComissao")).toString(Qt::ISODate), t->texto(QStringLiteral("AuditoriaBaixa"))}
            .join(u';');
    }
};
TYPED_TEST_SUITE(VendaCreditoCAR, bancoteste::Todos);

TYPED_TEST(VendaCreditoCAR, TwoTitlesSoldBelowTheirFaceValue)
{
    const qint64 a = this->titulo(QStringLiteral("NF600"), 600);
    const qint64 b = this->titulo(QStringLiteral("NF400"), 400);
    // The order of the keys is also the order in which the titles are posted.
    ASSERT_EQ(VenderCredito(this->d, {a, b}, this->parametros(950)), ResultadoVendaCredito::Vendido);
    const QString sa = QString::number(a), sb = QString::number(b);
    // Face value 600 + 400 = 1000, net 950, cost 50. On operation 07 the rows cancel out, 600 +
    // 400 - 950 - 50 = 0, and operation 02 is left with the 950 received. Just the first two rows
    // carry the key of a title.
    EXPECT_EQ(this->caixa(), (QStringList{
                                 "NF600 - ALFA LTDA;600.00;07;AU;F;CAR;T;2026-05-02;" + sa,
                                 "NF400 - ALFA LTDA;400.00;07;AU;F;CAR;T;2026-05-02;" + sb,
                                 "Desconto título - transferência;-950.00;07;AU;T;CAR;T;2026-05-02;",
                                 "Desconto título - transferência;950.00;02;AU;F;CAR;T;2026-05-02;",
                                 "Desconto título - juros;-50.00;07;4.01;T;CAR;T;2026-05-02;",
                             }));
    // Sold: out of the open list, borne by the buyer, commission on the due date.
    EXPECT_EQ(this->vendido(a), u"2026-06-20;07;2026-07-10;COBRANCA1");
    EXPECT_EQ(this->vendido(b), u"2026-06-20;07;2026-07-10;COBRANCA1");
    // A sale is not a receipt: the title gets its DataVendaCredito while Recebimento stays null.
    EXPECT_TRUE(this->valor("SELECT Recebimento FROM CAReceber WHERE Chave2 = ?", {a}).isNull());
    // One audit row for each title sold.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM LogSeguranca WHERE Operacao = 'Vendendo' AND Origem = 'CAR' "
                           "AND Usuario = 'COBRANCA1' AND Documento IN ('NF600', 'NF400')"),
              2);
    // Null and an empty text both count as no function, so the check doesn't depend on which of
    // them a back-end stores.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM LogSeguranca WHERE Operacao = 'Vendendo' AND Funcao IS NOT NULL "
                           "AND Funcao <> ''"),
              0);
}

TYPED_TEST(VendaCreditoCAR, NetEqualToFaceValueAccountChosenAndNetAboveFaceValue)
{
    // Equal: a cost row of 0.00, a debit as every cost; the titles' rows on the chosen account.
    const qint64 a = this->titulo(QStringLiteral("NF1"), 250.5);
    ASSERT_EQ(VenderCredito(this->d, {a}, this->parametros(250.5, QStringLiteral("1.05"))), ResultadoVendaCredito::Vendido);
    const QStringList c = this->caixa();
    // One row for the title, two for the transfer and one for the cost, which is written even when
    // it comes to nothing.
    ASSERT_EQ(c.size(), 4);
    EXPECT_TRUE(c[0].startsWith(u"NF1 - ALFA LTDA;250.50;07;1.05;F;")) << c[0].toStdString();
    EXPECT_TRUE(c[3].startsWith(u"Desconto título - juros;0.00;07;4.01;T;")) << c[3].toStdString();
    // A net of 0,00: the transfer out is a debit of 0,00, the transfer in a credit.
    const qint64 z = this->titulo(QStringLiteral("NF0"), 80);
    // Empties the cash book so that the positions below count from the next sale.
    this->exec("DELETE FROM Caixa");
    // With a net of 0 the whole face value turns into cost: 0 - 80 = -80.00.
    ASSERT_EQ(VenderCredito(this->d, {z}, this->parametros(0)), ResultadoVendaCredito::Vendido);
    const QStringList zc = this->caixa();
    ASSERT_EQ(zc.size(), 4);
    // Both transfer rows hold 0.00, so the sign can't tell which is the debit; the flag has to
    // come from the role of the row.
    EXPECT_TRUE(zc[1].startsWith(u"Desconto título - transferência;0.00;07;AU;T;")) << zc[1].toStdString();
    EXPECT_TRUE(zc[2].startsWith(u"Desconto título - transferência;0.00;02;AU;F;")) << zc[2].toStdString();
    EXPECT_TRUE(zc[3].startsWith(u"Desconto título - juros;-80.00;07;4.01;T;")) << zc[3].toStdString();

    // Above: nothing at all.
    const qint64 b = this->titulo(QStringLiteral("NF2"), 100);
    this->exec("DELETE FROM Caixa");
    // One cent above the face value is already refused, while the equal amount above was accepted,
    // which fixes the limit. The refusal is a return value and not an exception.
    EXPECT_EQ(VenderCredito(this->d, {b}, this->parametros(100.01)), ResultadoVendaCredito::ValorIncorreto);
    EXPECT_TRUE(this->caixa().isEmpty());
    EXPECT_TRUE(this->valor("SELECT DataVendaCredito FROM CAReceber WHERE Chave2 = ?", {b}).isNull());
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM LogSeguranca WHERE Documento = 'NF2'"), 0);
}

TYPED_TEST(VendaCreditoCAR, WholeSaleRowsTakeCompetenceAndOriginOfTheFirstSoldTitle)
{
    // The two titles differ in creator and in month of issue, so the rows show which title each
    // origin and competence was taken from.
    const qint64 balcao = this->titulo(QStringLiteral("PDV1"), 100, QDate(2026, 3, 1), QStringLiteral("P"));
    const qint64 frete = this->titulo(QStringLiteral("CT1"), 100, QDate(2026, 4, 1), QStringLiteral("V"));
    // Has to be marked before the sale, as it changes how the cost row is posted.
    perfil::Marcar(67);
    ASSERT_EQ(VenderCredito(this->d, {balcao, frete}, this->parametros(190)), ResultadoVendaCredito::Vendido);
    const QStringList c = this->caixa();
    ASSERT_EQ(c.size(), 5);
    // The titles' own rows keep their own origin and competence: PDV and March for the first, CAR
    // and April for the second.
    EXPECT_TRUE(c[0].contains(u";PDV;T;2026-03-01;")) << c[0].toStdString();
    EXPECT_TRUE(c[1].contains(u";CAR;T;2026-04-01;")) << c[1].toStdString();
    // The transfer rows belong to no single title and follow the first one in the list given to
    // VenderCredito, so swapping the keys would make them CAR and April.
    EXPECT_TRUE(c[2].endsWith(u";PDV;T;2026-03-01;")) << c[2].toStdString();
    EXPECT_TRUE(c[3].endsWith(u";PDV;T;2026-03-01;")) << c[3].toStdString();
    // Profile 67 books the cost as a payable's expense.
    EXPECT_EQ(c[4], u"Desconto título - juros;-10.00;07;4.01;T;CAP;T;2026-03-01;");
}

TYPED_TEST(VendaCreditoCAR, AFailurePartWayLeavesNothingSold)
{
    const qint64 a = this->titulo(QStringLiteral("NF1"), 10);
    const qint64 b = this->titulo(QStringLiteral("NF2"), 20);
    OpcoesVendaCredito o;
    // Called with the number of titles done so far. Throwing at 2 lets both titles be written
    // first, so there is work to undo when the error comes.
    o.aposTitulo = [](int feitos) {
        if (feitos == 2) throw db::Error(QStringLiteral("falha simulada"));
    };
    // The net of 25 is below the face value of 30, so the sale is not refused beforehand, and the
    // error has to reach the caller.
    EXPECT_THROW(VenderCredito(this->d, {a, b}, this->parametros(25), o), db::Error);
    EXPECT_TRUE(this->caixa().isEmpty());
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE DataVendaCredito IS NOT NULL"), 0);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM LogSeguranca"), 0);
}

// The clerk sells one title, mistypes the amount on the next sale, then
// sells a selection of two; a user without the right is refused.
TYPED_TEST(VendaCreditoCAR, ClerkSellsThroughTheButtonAndTheDialog)
{
    const qint64 um = this->titulo(QStringLiteral("UM"), 300);
    const qint64 dois = this->titulo(QStringLiteral("DOIS"), 200);
    const qint64 tres = this->titulo(QStringLiteral("TRES"), 100);
    // Never sold: it is what must remain in the list at the end, and its key is not needed.
    this->titulo(QStringLiteral("QUATRO"), 50);
    TFCARBaixa w(this->d, nullptr, kHojeVenda);
    ASSERT_TRUE(janelateste::Abrir(w));
    RespostasRoteirizadas respostas;

    // Read by the callback through its reference, so it has to be set before each click on the
    // sale button.
    QString valor;
    QStringList listas;
    bool visto = false;
    // Serves the three sales below. Each time it types a wrong amount first and the real one
    // after, so each sale leaves exactly one message about '12abc'.
    w.ExecutarVendaCredito = [&](TFVendaCredito& dlg) {
        // The lists are recorded on the first opening and before any field is changed, so they
        // show what the dialog itself proposes.
        if (!visto) {
            visto = true;
            listas << dlg.windowTitle() << QString::number(dlg.EValor->maxLength());
            for (QComboBox* c : {dlg.CBOperacaoCompra, dlg.CBPlanoContasCredito, dlg.CBDespesa}) {
                QStringList itens;
                for (int i = 0; i < c->count(); ++i) itens << c->itemText(i);
                listas << itens.join(u',') + u'=' + c->currentText();
            }
            if (const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA"); !pasta.isEmpty()) {
                dlg.show();
                dlg.grab().save(QString::fromLocal8Bit(pasta) + QStringLiteral("/47-TFVendaCredito.png"));
            }
        }
        dlg.DTPData->setDate(kDataVenda);
        dlg.CBOperacaoCompra->setCurrentText(QStringLiteral("FACTORING SUL"));
        dlg.CBOperacaoBaixa->setCurrentText(QStringLiteral("BANCO"));
        dlg.EValor->setText(QStringLiteral("12abc"));
        dlg.BBOK->click();
        // Not a number: the dialog stays and says so.
        EXPECT_EQ(respostas.ultimo(), u"'12abc' não é um valor válido para Valor.");
        // Zero is QDialog::Rejected, the value a dialog holds until it is accepted.
        EXPECT_EQ(dlg.result(), 0);
        dlg.EValor->setText(valor);
        dlg.BBOK->click();
    };
    // Nothing is recorded yet: the callback runs on the click and not when it is assigned.
    EXPECT_EQ(listas, QStringList());
    // The chart holds the cash book's own account "AU" (of no kind, as the
    // set-up makes it): the lists of accounts do not offer it.
    EXPECT_EQ(this->valor("SELECT Descricao FROM Despesas WHERE Despesa = 'AU' AND TipoDespesa IS NULL").toString(), u"AUTOM.");
    w.Reabrir(um);
    valor = QStringLiteral("280,00");
    w.Botao("SBVendaCredito")->click();
    // Title, longest amount accepted, then each list with its preselected item. The operations
    // come sorted by name, the accounts add "Manter inalterado" as the choice that keeps the
    // account, and the costs hold the one account of kind 'T'.
    EXPECT_EQ(listas, (QStringList{"Parâmetros", "10", "BANCO,CAIXA,FACTORING SUL=BANCO",
                                   "DUPLICATAS,Manter inalterado=Manter inalterado", "JUROS DE DESCONTO=JUROS DE DESCONTO"}));
    EXPECT_EQ(this->vendido(um), u"2026-06-20;07;2026-07-10;COBRANCA1");
    EXPECT_EQ(this->caixa().size(), 4);
    // 280 - 300 = -20. ER is 'F' here because the clerk never touched that option, while the
    // direct calls above set it.
    EXPECT_EQ(this->caixa()[3], u"Desconto título - juros;-20.00;07;4.01;T;CAR;F;2026-05-02;");

    // Two selected, the net above their face value: nothing is written.
    auto selecionar = [&](const QStringList& documentos) {
        // Replaces the selection, unlike a plain select: it is cleared first and then the rows
        // whose column 2 holds one of the documents are added.
        QAbstractItemModel* m = w.DBGCAR()->model();
        auto* sel = w.DBGCAR()->selectionModel();
        sel->clearSelection();
        for (int r = 0; r < m->rowCount(); ++r)
            if (documentos.contains(m->index(r, 2).data().toString()))
                sel->select(m->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    selecionar({"DOIS", "TRES"});
    QList<qint64> escolhidos = w.Selecao();
    // Sorted so that the check doesn't depend on the order in which the grid reports its rows; the
    // keys grow in the order the titles were inserted.
    std::sort(escolhidos.begin(), escolhidos.end());
    ASSERT_EQ(escolhidos, (QList<qint64>{dois, tres}));
    // 200 + 100 = 300, so this is one cent too much, and the cash book has to stay at its four
    // rows.
    valor = QStringLiteral("300,01");
    w.Botao("SBVendaCredito")->click();
    EXPECT_EQ(respostas.ultimo(), MensagemValorVendaIncorreto);
    EXPECT_EQ(this->caixa().size(), 4);

    // Selected again, so that the next sale doesn't depend on what the refused one did to the
    // selection.
    selecionar({"DOIS", "TRES"});
    // An amount without decimals is accepted as well.
    valor = QStringLiteral("290");
    respostas.limpar();
    w.Botao("SBVendaCredito")->click();
    // Only the mistyped amount's message: no closing message.
    EXPECT_EQ(respostas.textos(), QStringList{"'12abc' não é um valor válido para Valor."});
    // The four rows of the first sale plus five: one for each of the two titles, two for the
    // transfer and one for the cost.
    EXPECT_EQ(this->caixa().size(), 9);
    EXPECT_EQ(this->vendido(tres), u"2026-06-20;07;2026-07-10;COBRANCA1");
    // The sold titles left the list and the selection is gone.
    QStringList docs;
    // The grid is read after the sale without reopening the window, so the window has to refresh
    // it by itself.
    for (int r = 0; r < w.DBGCAR()->model()->rowCount(); ++r) docs << w.DBGCAR()->model()->index(r, 2).data().toString();
    EXPECT_EQ(docs, QStringList{"QUATRO"});
    EXPECT_TRUE(w.DBGCAR()->selectionModel()->selectedRows().size() <= 1);

    // Without the right "Comissoes" the dialog never shows.
    this->semDireito << direitos::Coluna(Direito::BaixaCARContratos);
    bool aberto = false;
    w.ExecutarVendaCredito = [&](TFVendaCredito&) { aberto = true; };
    // QUATRO is still open and could be sold, so what stops the dialog here is the missing right.
    w.Botao("SBVendaCredito")->click();
    EXPECT_EQ(respostas.ultimo(), direitos::MensagemSemPermissao);
    EXPECT_FALSE(aberto);
}
