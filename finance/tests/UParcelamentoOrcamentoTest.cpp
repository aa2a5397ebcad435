// The forecasts window's split, repeat, unification, discount, origin view
// and undo, driven as a clerk uses them, offscreen, on every back-end.
#include "BancoFinanceiro.h"

#include "finance/OperacoesPrevisoes.h"
#include "finance/UDespesasPagar.h"
#include "finance/UParcelamentoOrcamento.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

using bancoteste::Todos;
using finance::VisaoPrevisoes;
using namespace finance::previsoes;

// Runs the forecasts window on one back-end B, with the database handle, `inserir`, `contar` and
// `valor` taken from BancoCaixa. A test writes its forecasts with previsao, opens the window with
// abrir, moves QDespesas to a row and presses buttons through clicar. Results are read from the
// Orcamento table and from the window itself, so both must agree. The tests replace
// ExecutarDialogo and the Pedir callbacks, so code answers where a clerk would.
template <class B>
class JanelaOperacoesPrevisoes : public BancoCaixa<B> {
protected:
    // Holds the messages the window and its dialogs show: tests read the last one, or count them
    // to prove that a step stayed silent.
    RespostasRoteirizadas respostas;
    // Returns the key of the new row, read back as the highest Chave2. That holds only while keys
    // grow and nothing else inserts in between. Pagamento is left out, so the row counts as open
    // in documentosAbertos.
    qint64 previsao(const char* valor, const QString& documento, const QDate& vencimento, const QString& despesa = QStringLiteral("3.1"))
    {
        this->inserir(QStringLiteral("Orcamento"),
                      {{"Chave", "00005"}, {"Emissao", QDateTime(QDate(2026, 1, 2), QTime(0, 0))},
                       {"Vencimento", QDateTime(vencimento, QTime(0, 0))}, {"Documento", documento},
                       {"Historico", "Aluguel"}, {"Valor", QString::fromLatin1(valor)}, {"Despesa", despesa},
                       {"Origem", "0"}, {"Custo", "Não"}});
        return this->contar(QStringLiteral("SELECT MAX(Chave2) FROM Orcamento"));
    }
    std::unique_ptr<TFDespesasPagar> abrir()
    {
        // The caller owns the window. Tests insert their forecasts first and look them up in
        // QDespesas right after this call.
        auto w = std::make_unique<TFDespesasPagar>(this->d);
        w->resize(1269, 700);
        return w;
    }
    // The cast result is used directly, so `nome` must be the name of a QToolButton of the window.
    void clicar(TFDespesasPagar& w, const char* nome) { qobject_cast<QToolButton*>(w.Controle(QLatin1String(nome)))->click(); }
    // Types one instalment in the split dialog.
    static void parcela(TFParcelamentoOrcamento& d, const QDate& v, const char* valor)
    {
        d.BIncluir->click();
        d.DBEVencimento->setDate(v);
        d.DBEValor->setText(QString::fromLatin1(valor));
        // A refused amount leaves the row being edited: the caller can correct DBEValor and press
        // BGravar again without another BIncluir.
        d.BGravar->click();
    }
    // Open means that Pagamento is null. Chave2 breaks ties between equal due dates, which keeps
    // the order fixed for the list comparisons.
    QStringList documentosAbertos()
    {
        QStringList r;
        db::sql::Statement q = db::sql::exec(
            this->d, QStringLiteral("SELECT Documento FROM Orcamento WHERE Pagamento IS NULL ORDER BY Vencimento, Chave2"));
        while (q->next()) r << q->value(0).toString();
        return r;
    }
};
TYPED_TEST_SUITE(JanelaOperacoesPrevisoes, Todos);

// Splits 100 in three and 60 in two in the same window, then undoes the first split only. The
// lambda runs inside each click on SBParcelar, so `rodada` tells which forecast is being split.
TYPED_TEST(JanelaOperacoesPrevisoes, SplitTwoForecastsInARowThenOriginViewAndUndo)
{
    const qint64 primeira = this->previsao("100", QStringLiteral("NF 1"), QDate(2026, 3, 10));
    const qint64 segunda = this->previsao("60", QStringLiteral("NF 2"), QDate(2026, 3, 20));
    auto w = this->abrir();
    int rodada = 0;
    w->ExecutarDialogo = [&](QDialog& dlg) {
        // A cast to a reference throws if the window opens some other dialog, so the test fails
        // instead of driving the wrong one.
        auto& d = dynamic_cast<TFParcelamentoOrcamento&>(dlg);
        if (rodada++ == 0) {
            // Closing while a row is typed is refused; a short split too, until mended.
            d.BIncluir->click();
            EXPECT_FALSE(d.PodeFechar());
            EXPECT_EQ(this->respostas.ultimo(), MensagemFecharEditando);
            // Cancelling drops the unfinished row, so the instalments typed next take rows 0, 1
            // and 2 of the grid.
            d.BCancelar->click();
            this->parcela(d, {2026, 4, 10}, "33,33");
            // A point only groups thousands: "33.33" is no amount, and is told.
            this->parcela(d, {2026, 5, 10}, "33.33");
            EXPECT_EQ(this->respostas.ultimo(), u"'33.33' não é um valor válido para Valor.");
            d.DBEValor->setText(QStringLiteral("33,33"));
            d.BGravar->click();
            this->parcela(d, {2026, 6, 10}, "33,20");
            // 33,33 + 33,33 + 33,20 = 99,86 against 100: the close is refused and nothing counts
            // as written.
            d.BFechar->click();
            EXPECT_EQ(this->respostas.ultimo(), MensagemParcelamentoDiverge);
            EXPECT_FALSE(d.Gravou());
            d.DBGrid1->selectRow(2);
            d.BAlterar->click();
            d.DBEValor->setText(QStringLiteral("33,33"));
            // The sum is now 99,99. The close that follows is expected to pass, so a difference of
            // 0,01 is tolerated where 0,14 was not.
            d.BGravar->click();
        } else {
            this->parcela(d, {2026, 4, 20}, "30");
            this->parcela(d, {2026, 5, 20}, "30");
        }
        d.BFechar->click();
        EXPECT_TRUE(d.Gravou());
        return int(QDialog::Accepted);
    };
    // The buttons act on the current row of QDespesas, hence a Locate before each click.
    ASSERT_TRUE(w->QDespesas.Locate(QStringLiteral("Chave2"), primeira));
    this->clicar(*w, "SBParcelar");
    ASSERT_TRUE(w->QDespesas.Locate(QStringLiteral("Chave2"), segunda));
    this->clicar(*w, "SBParcelar");
    // Each split wrote its own instalments: the second one never wrote into the first one's rows.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Origem = 'PN' AND Unificado = ?"), {primeira}), 3);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Origem = 'PN' AND Unificado = ?"), {segunda}), 2);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Chave = '00000'")), 0);

    // The origin view of an instalment of the first split shows the forecast it came from.
    const qint64 parcela = this->valor(QStringLiteral("SELECT MIN(Chave2) FROM Orcamento WHERE Origem = 'PN' AND Unificado = ?"), {primeira}).toLongLong();
    ASSERT_TRUE(w->QDespesas.Locate(QStringLiteral("Chave2"), parcela));
    this->clicar(*w, "SBOrigem");
    EXPECT_EQ(w->Visao(), VisaoPrevisoes::Origem);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Previsões - título parcelado / unificado"));
    EXPECT_EQ(w->QDespesas.RecordCount(), 1);
    EXPECT_EQ(qobject_cast<QToolButton*>(w->Controle(QStringLiteral("SBParcelar")))->toolTip(), QStringLiteral("Desfazer parcelamento"));
    // In the origin view the same button undoes the split, as its tooltip says, and the window
    // goes back to the open forecasts.
    this->clicar(*w, "SBParcelar");
    EXPECT_EQ(w->Visao(), VisaoPrevisoes::Aberto);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Previsões - títulos em aberto"));
    // NF 1 is open again in place of its three instalments. NF 2 appears twice because its two
    // instalments keep the document number and stay untouched.
    EXPECT_EQ(this->documentosAbertos(), (QStringList{"NF 1", "NF 2", "NF 2"}));
}

TYPED_TEST(JanelaOperacoesPrevisoes, RepeatUnifyAndDiscountFromTheWindow)
{
    const qint64 base = this->previsao("80", QStringLiteral("ALUG"), QDate(2026, 1, 31));
    auto w = this->abrir();
    ASSERT_TRUE(w->QDespesas.Locate(QStringLiteral("Chave2"), base));
    // Three repeats are added to the original, which makes four forecasts; the original is
    // renumbered too, as "ALUG 01/04", and stays the current row.
    w->PedirVezes = [] { return std::optional<int>(3); };
    this->clicar(*w, "SBMultiplicar");
    EXPECT_EQ(this->documentosAbertos(), (QStringList{"ALUG 01/04", "ALUG 02/04", "ALUG 03/04", "ALUG 04/04"}));
    EXPECT_EQ(w->QDespesas.FieldByName(QStringLiteral("Chave2")).AsInteger(), base);

    // One forecast selected: the unification does nothing and says nothing.
    w->PedirVencimentoUnificado = [] { return QDate(2026, 6, 1); };
    w->DBGDespesas->selectRow(0);
    // Emptied here so that the check below sees only what this click says.
    this->respostas.limpar();
    this->clicar(*w, "SBUnificar");
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Origem = 'U'")), 0);
    EXPECT_TRUE(this->respostas.textos().isEmpty());
    // Two selected: one new forecast of 160, then the success message.
    w->DBGDespesas->selectionModel()->clearSelection();
    w->DBGDespesas->selectRow(0);
    // The Select flag adds the second row to the first, where another selectRow could replace it.
    w->DBGDespesas->selectionModel()->select(w->DBGDespesas->model()->index(1, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    this->clicar(*w, "SBUnificar");
    EXPECT_EQ(this->respostas.ultimo(), MensagemSucesso);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Valor FROM Orcamento WHERE Origem = 'U'")).toDouble(), 160.0);

    // A discount is applied on the same row; one larger than the value
    // leaves it negative, without a word.
    const qint64 unificada = this->valor(QStringLiteral("SELECT Chave2 FROM Orcamento WHERE Origem = 'U'")).toLongLong();
    ASSERT_TRUE(w->QDespesas.Locate(QStringLiteral("Chave2"), unificada));
    AjusteInformado a;
    a.valor = Currency::fromInt(15);
    a.desconto = true;
    a.motivo = QStringLiteral("acordo");
    // The lambda captures `a` by reference, so changing a.valor below changes the answer to the
    // next click: 160 - 15 = 145, then 145 - 200 = -55.
    w->PedirAjuste = [&] { return std::optional<AjusteInformado>(a); };
    const int mensagens = int(this->respostas.textos().size());
    this->clicar(*w, "SBDesconto");
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Valor FROM Orcamento WHERE Origem = 'U'")).toDouble(), 145.0);
    EXPECT_EQ(w->QDespesas.FieldByName(QStringLiteral("Chave2")).AsInteger(), unificada);
    a.valor = Currency::fromInt(200);
    this->clicar(*w, "SBDesconto");
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Valor FROM Orcamento WHERE Origem = 'U'")).toDouble(), -55.0);
    EXPECT_EQ(w->QDespesas.FieldByName(QStringLiteral("Chave2")).AsInteger(), unificada);
    EXPECT_EQ(w->QDespesas.FieldByName(QStringLiteral("Valor")).AsCurrency(), Currency::fromInt(-55));
    EXPECT_EQ(int(this->respostas.textos().size()), mensagens);

    // Undo from the origin view.
    this->clicar(*w, "SBOrigem");
    // The origin view lists the two forecasts of 80 that were unified. Undoing deletes the 'U' row
    // and opens them again, so four are open.
    EXPECT_EQ(w->QDespesas.RecordCount(), 2);
    this->clicar(*w, "SBUnificar");
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Origem = 'U'")), 0);
    EXPECT_EQ(this->documentosAbertos().size(), 4);
}

TYPED_TEST(JanelaOperacoesPrevisoes, Telas)
{
    // The variable both switches this test on and names the folder that receives the images.
    if (!qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA")) GTEST_SKIP() << "só quando pedidas";
    const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA");
    const qint64 p = this->previsao("100", QStringLiteral("NF 1"), QDate(2026, 3, 10));
    {
        TFParcelamentoOrcamento d(this->d, p);
        this->parcela(d, {2026, 4, 10}, "33,33");
        this->parcela(d, {2026, 5, 10}, "33,33");
        // The third instalment is left in edit for the picture, then cancelled and typed again in
        // full, so that the dialog can close with exactly 100,00.
        d.BIncluir->click();
        d.DBEValor->setText(QStringLiteral("33,34"));
        ASSERT_TRUE(janelateste::Abrir(d));
        d.grab().save(pasta + QStringLiteral("/72-parcelamento.png"));
        d.BCancelar->click();
        this->parcela(d, {2026, 6, 10}, "33,34");
        ASSERT_TRUE(d.PodeFechar());
    }
    TFMultiplicarPre m;
    m.EQuantidade->setText(QStringLiteral("3"));
    m.adjustSize();
    ASSERT_TRUE(janelateste::Abrir(m));
    m.grab().save(pasta + QStringLiteral("/72-multiplicar.png"));
    auto w = this->abrir();
    const qint64 parcela = this->valor(QStringLiteral("SELECT MIN(Chave2) FROM Orcamento WHERE Origem = 'PN'")).toLongLong();
    // Reopens on an instalment, so that SBOrigem has an origin to show.
    w->Reabrir(parcela);
    ASSERT_TRUE(janelateste::Abrir(*w));
    this->clicar(*w, "SBOrigem");
    w->grab().save(pasta + QStringLiteral("/72-previsoes-origem.png"));
}
