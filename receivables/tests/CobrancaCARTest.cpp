// Collection follow-up notes, the collection letter and the commission of a
// title, on every back-end: the note flag through the routine and through
// the window, the letter read back from its PDF, and the commission edited
// and its payment undone from the receivables window.
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/report/tests/Apoio.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/AcompanhamentoCobranca.h"
#include "receivables/ComissaoTitulo.h"
#include "receivables/TabelasReceber.h"
#include "receivables/TitulosReceber.h"
#include "receivables/UAcompanhamentoCobranca.h"
#include "receivables/UCARBaixa.h"
#include "receivables/UEditarComissao.h"
#include "receivables/URel_CartaCobranca.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>

using namespace receivables;

namespace {

// Read once when the program starts, so due dates written relative to it and the windows given it
// agree even if a run passes midnight.
const QDate kHojeCobranca = QDate::currentDate();

// Goes through a real PDF file, so the checks see the text that reaches the page. A failed export
// comes back as "ERRO: " and its reason, which then shows up in the output of the failed text
// checks.
QString textoPdfCarta(report::Report& r)
{
    // The folder and the PDF are deleted when this function returns, so the text has to be
    // extracted before that.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("carta.pdf"));
    QString erro;
    if (!r.exportPdf(arquivo, &erro)) return QStringLiteral("ERRO: ") + erro;
    return apoio::textoDoPdf(arquivo);
}

// The grid's documents in list order.
QStringList documentosCAR(TFCARBaixa& w)
{
    QStringList r;
    QAbstractItemModel* m = w.DBGCAR()->model();
    // Column 2 of the grid's model holds the document; selecionarCAR relies on the same position,
    // so moving the column means changing both.
    for (int i = 0; i < m->rowCount(); ++i) r << m->index(i, 2).data().toString();
    return r;
}

// Selects the rows of the given documents and leaves the current row alone, since neither clearing
// nor selecting through the selection model moves the current index. The letter test depends on
// this to have one title selected and another current.
void selecionarCAR(TFCARBaixa& w, const QStringList& documentos)
{
    QAbstractItemModel* m = w.DBGCAR()->model();
    auto* sel = w.DBGCAR()->selectionModel();
    sel->clearSelection();
    for (int r = 0; r < m->rowCount(); ++r)
        if (documentos.contains(m->index(r, 2).data().toString()))
            sel->select(m->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

}

template <class B>
class CobrancaCAR : public coreteste::BancoAplicacao<B> {
protected:
    // The stock tables are needed because a commission edited on a counter sale is also written to
    // Estoque.
    CobrancaCAR()
        : coreteste::BancoAplicacao<B>(
              {receivables::DeclararTabelas, sales::DeclararTabelas, finance::DeclararTabelas, stock::DeclararTabelas})
    {
    }

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped()) return;
        // The user signed in here is the one the note window must fill in as Responsavel.
        this->Entrar(QStringLiteral("COBRANCA1"));
        // Taxa is the interest rate that the letter prints as "Juros 3,00%". The address parts sit
        // in fields with unrelated names, such as Banco2 for the street and CC2 for the postcode,
        // and the letter test looks for several of them on the page.
        this->inserir("Cad_Clientes", {{"Cliente", "C1"}, {"Nome", "ALFA LTDA"}, {"Taxa", 3}, {"CGC", "11.111.111/0001-11"},
                                       {"Fantasia", "ALFA"}, {"Contato", "MARIA"}, {"Banco2", "RUA DAS FLORES, 10"},
                                       {"RefPessoal1", "CENTRO"}, {"RefPessoal2", "CURITIBA"}, {"AG2", "PR"},
                                       {"CC2", "80000-000"}, {"Fone", "4133334444"}, {"Inscricao", "123456"}});
        this->inserir("Cad_Clientes", {{"Cliente", "C2"}, {"Nome", "BETA SA"}});
        // Five days here become "protesto no 5º dia" in the letter, reached through the title's
        // Portador.
        this->inserir("Operacoes", {{"Operacao", "05"}, {"Descricao", "BANCO DO NORTE"}, {"DiasProtesto", 5}});
        // The 2 in PercentualMulta is the fine the letter charges once on a late title.
        this->inserir("Cad_Empresa", {{"RazaoSocial", "TRANSPORTES ANDORINHA LTDA"}, {"PercentualMulta", 2},
                                      {"Email", "cobranca@andorinha.com.br"}, {"Endereco", "AV. BRASIL, 100"},
                                      {"Cidade", "CURITIBA"}, {"UF", "PR"}});
    }

    // Writes a title and returns its Chave2. By default it belongs to C1, is worth 1000 and is ten
    // days late; the caller's client, value and due date win over these, while Chave and Portador
    // are always overwritten.
    qint64 titulo(const QString& documento, bancoteste::Valores v = {})
    {
        v.insert("Documento", documento);
        v.insert("Chave", "00042");
        if (!v.contains("Cliente")) v.insert("Cliente", "C1");
        if (!v.contains("Valor")) v.insert("Valor", 1000);
        if (!v.contains("Vencimento")) v.insert("Vencimento", kHojeCobranca.addDays(-10));
        v.insert("Portador", "05");
        this->inserir("CAReceber", v);
        // The key is looked up by document, so each document must be used only once within a test.
        return this->valor("SELECT Chave2 FROM CAReceber WHERE Documento = ?", {documento}).toLongLong();
    }

    // Reads the flag from the table and not from the window, so it shows what was actually stored.
    QString marca(qint64 chave2)
    {
        return this->valor("SELECT Acompanhamento FROM CAReceber WHERE Chave2 = ?", {chave2}).toString();
    }
};
TYPED_TEST_SUITE(CobrancaCAR, bancoteste::Todos);

TYPED_TEST(CobrancaCAR, TheNoteRoutineKeepsTheFlagAndDropsAnEmptyNote)
{
    const qint64 t = this->titulo("NF1");
    // A note of nothing but spaces counts as empty: the call returns false, writes no row and
    // leaves the flag unset.
    EXPECT_FALSE(AdicionarAcompanhamentoCobranca(this->d, t, QStringLiteral("   "), QStringLiteral("COBRANCA1")));
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM AcompanhamentoCobranca"), 0);
    EXPECT_TRUE(this->marca(t).isEmpty());

    // The optional time is passed here, while the call above leaves it out.
    const QDateTime quando(QDate(2026, 6, 15), QTime(9, 30, 12));
    EXPECT_TRUE(AdicionarAcompanhamentoCobranca(this->d, t, QStringLiteral("Boleto enviado por e-mail"),
                                                QStringLiteral("AUTOMÁTICO"), quando));
    EXPECT_EQ(this->marca(t), u"T");
    EXPECT_EQ(this->valor("SELECT Historico FROM AcompanhamentoCobranca WHERE Chave1 = ?", {t}).toString(),
              u"Boleto enviado por e-mail");
    EXPECT_EQ(this->valor("SELECT Responsavel FROM AcompanhamentoCobranca WHERE Chave1 = ?", {t}).toString(), u"AUTOMÁTICO");
    // With a note the flag stays; with none it goes back to "F".
    EXPECT_FALSE(ConferirAcompanhamentoCobranca(this->d, t));
    EXPECT_EQ(this->marca(t), u"T");
    // Deleting behind the routine's back leaves the flag at "T" with no note, which is the state
    // the check has to mend.
    this->exec("DELETE FROM AcompanhamentoCobranca");
    EXPECT_TRUE(ConferirAcompanhamentoCobranca(this->d, t));
    EXPECT_EQ(this->marca(t), u"F");
}

// The clerk writes a note (the row turns green), opens the window again and
// deletes it (the flag goes), then leaves an empty new note behind.
TYPED_TEST(CobrancaCAR, ClerkKeepsNotesThroughTheWindow)
{
    const qint64 t = this->titulo("NF1");
    // A second late title, so the grid has another row and the colour has to be found by position.
    this->titulo("NF2", {{"Vencimento", kHojeCobranca.addDays(-20)}});
    TFCARBaixa w(this->d, nullptr, kHojeCobranca);
    ASSERT_TRUE(janelateste::Abrir(w));
    w.Reabrir(t);
    // Found once and used again after each visit to the note window, so the checks also need the
    // list to keep its order when the flag changes.
    const int linha = int(documentosCAR(w).indexOf("NF1"));
    EXPECT_EQ(w.CorDaLinha(linha, false), QColor(Qt::red));

    // Counts the openings of the note window; the handler below plays a different step of the
    // story at each one.
    int vezes = 0;
    // Stands in for running the dialog, so the menu item returns as soon as the handler has done
    // its part. An ASSERT in here leaves only the handler, not the test.
    w.ExecutarAcompanhamento = [&](TFAcompanhamentoCobranca& a) {
        ++vezes;
        const int descricao = a.Modelo->coluna(QStringLiteral("Historico"));
        if (vezes == 1) {
            EXPECT_EQ(a.windowTitle(), u"Acompanhamento da cobrança");
            a.DBNavigator1->Executar(ui::AcaoNavegador::Incluir);
            EXPECT_EQ(a.DBGrid1->currentIndex().column(), descricao);
            EXPECT_EQ(a.TAcompanhamento.FieldByName(QStringLiteral("Responsavel")).AsString(), u"COBRANCA1");
            ASSERT_TRUE(a.DBGrid1->Digitar(0, descricao, QStringLiteral("Cliente promete pagar sexta")));
            a.DBNavigator1->Executar(ui::AcaoNavegador::Gravar);
            // The flag is already stored at this point, with the note window still open, so it
            // does not wait for the window to close.
            EXPECT_EQ(this->marca(t), u"T");
            // A picture is saved only when the variable names a folder; an ordinary run skips
            // this.
            if (const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA"); !pasta.isEmpty()) {
                a.show();
                a.grab().save(QString::fromLocal8Bit(pasta) + QStringLiteral("/47-TFAcompanhamentoCobranca.png"));
            }
        } else if (vezes == 2) {
            EXPECT_EQ(a.Modelo->rowCount(), 1);
            // Deleting the only note is what must bring the flag back to "F", as checked after the
            // second trigger.
            a.DBNavigator1->Executar(ui::AcaoNavegador::Excluir);
            // Its own Ctrl+A ("Fechar") closes it, also from the grid.
            ASSERT_TRUE(janelateste::Abrir(a));
            QTest::keyClick(a.DBGrid1, Qt::Key_A, Qt::ControlModifier);
            EXPECT_FALSE(a.isVisible());
            // The shortcut has closed the window already, so the reject at the end of the handler
            // is skipped.
            return;
        } else {
            EXPECT_EQ(a.Modelo->rowCount(), 0);
            // The new row gets no text and no Gravar before the window is rejected, so nothing of
            // it may reach the table.
            a.DBNavigator1->Executar(ui::AcaoNavegador::Incluir);
        }
        a.reject();
    };
    w.Item("Acompanhamento")->trigger();
    EXPECT_EQ(this->marca(t), u"T");
    // The list has to return to the same title after the note window closes, or the next trigger
    // would open the notes of another one.
    EXPECT_EQ(w.TituloAtual(), t);
    EXPECT_EQ(w.CorDaLinha(linha, false), QColor(Qt::darkGreen));
    if (const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
        w.grab().save(QString::fromLocal8Bit(pasta) + QStringLiteral("/47-TFCARBaixa-acompanhamento.png"));
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM AcompanhamentoCobranca WHERE Chave1 = ? AND Responsavel = 'COBRANCA1'", {t}), 1);

    w.Item("Acompanhamento")->trigger();
    EXPECT_EQ(this->marca(t), u"F");
    // The title is still ten days late, so without its note the row falls back from green to red.
    EXPECT_EQ(w.CorDaLinha(linha, false), QColor(Qt::red));

    w.Item("Acompanhamento")->trigger();
    // Confirms that the third step was really played; otherwise the empty table below would prove
    // nothing about the blank note.
    EXPECT_EQ(vezes, 3);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM AcompanhamentoCobranca"), 0);
    EXPECT_EQ(this->marca(t), u"F");
}

TYPED_TEST(CobrancaCAR, LetterLinesChargeFineAndInterestOnlyWhenLate)
{
    // A fixed day is enough here because the calculation takes today as an argument.
    const QDate hoje(2026, 6, 15);
    struct Caso {
        QDate vencimento;
        int dias;
        double multa, juros, aPagar;
    };
    // The fine is a flat 2% of 1000, so 20 however late the title is. Interest is 3% per 30 days:
    // 30 a month, 1 a day, so ten days give 10 and 1030 to pay, and one day gives 1021. On the due
    // date itself and before it both are zero, and the days never go negative.
    for (const Caso& c : {Caso{hoje.addDays(-10), 10, 20, 10, 1030}, Caso{hoje, 0, 0, 0, 1000},
                          Caso{hoje.addDays(5), 0, 0, 0, 1000}, Caso{hoje.addDays(-1), 1, 20, 1, 1021}}) {
        const ContaCartaCobranca k = CalcularLinhaCarta(Currency::fromInt(1000), c.vencimento, hoje, 2, 3);
        EXPECT_EQ(k.dias, c.dias) << c.vencimento.toString().toStdString();
        EXPECT_EQ(k.multa, Currency::fromDouble(c.multa));
        EXPECT_EQ(k.juros, Currency::fromDouble(c.juros));
        EXPECT_EQ(k.aPagar, Currency::fromDouble(c.aPagar));
    }
}

TYPED_TEST(CobrancaCAR, LetterReadFromItsPdf)
{
    const qint64 atrasado = this->titulo("NF-ATRASO");
    // Not yet due, so its line must print zero charges and "000" days next to the late one.
    const qint64 futuro = this->titulo("NF-FUTURO", {{"Vencimento", kHojeCobranca.addDays(3)}, {"Valor", 500}});
    // The list holds the titles to print and the last argument is the current title. Both belong
    // to C1, so the flag for different clients stays off.
    const DadosCartaCobranca dados = LerCartaCobranca(this->d, {atrasado, futuro}, atrasado);
    ASSERT_FALSE(dados.clientesDiferentes);
    // "Vazio" stands where the logo's path goes; no picture is loaded from it and the company name
    // is printed instead.
    TFRel_CartaCobranca carta(dados, QStringLiteral("Vazio"), QDateTime(kHojeCobranca, QTime(14, 5, 0)));
    // Runs of spaces and line breaks become single spaces, so a whole printed row can be matched
    // as one text.
    const QString texto = textoPdfCarta(carta).simplified();
    // The amounts follow from the titles: 1000 plus 20 and 10 makes 1.030,00, and with the 500 not
    // yet due the letter adds up to 1.530,00.
    for (const char* trecho :
         {"TRANSPORTES ANDORINHA LTDA", "Carta de Cobrança", "C1 - ALFA LTDA", "RUA DAS FLORES, 10", "CURITIBA",
          "80000-000", "Multa 2,00%", "Juros 3,00%", "NF-ATRASO", "R$ 20,00", "R$ 10,00", "R$ 1.030,00", "010",
          "NF-FUTURO", "R$ 0,00", "R$ 500,00", "000", "1.530,00", "protesto no 5º dia após o recebimento desta.",
          "E-Mail: cobranca@andorinha.com.br"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(trecho))) << trecho << "\n" << texto.toStdString();
    // Each line in its columns: fine, interest, to pay and days late.
    EXPECT_TRUE(texto.contains(u"1.000,00 R$ 20,00 R$ 10,00 R$ 1.030,00 010")) << texto.toStdString();
    EXPECT_TRUE(texto.contains(u"500,00 R$ 0,00 R$ 0,00 R$ 500,00 000")) << texto.toStdString();
    EXPECT_EQ(carta.Total(), Currency::fromInt(1530));

    // With the logo the company name gives way to the picture.
    QTemporaryDir pasta;
    // The picture is made on the spot so that the test needs no image file of its own.
    const QString logo = pasta.filePath(QStringLiteral("logo.png"));
    QImage imagem(178, 41, QImage::Format_RGB32);
    imagem.fill(Qt::darkBlue);
    ASSERT_TRUE(imagem.save(logo));
    TFRel_CartaCobranca comLogo(dados, logo, QDateTime(kHojeCobranca, QTime(14, 5, 0)));
    // Read from the report's own lines and not from a PDF, as the question here is only which
    // texts are placed.
    const QString linhas = comLogo.textLines().join(u'\n');
    EXPECT_FALSE(linhas.contains(u"TRANSPORTES ANDORINHA LTDA")) << linhas.toStdString();
    EXPECT_TRUE(linhas.contains(u"AV. BRASIL, 100")) << linhas.toStdString();
    // The header must measure 100 pixels in report units when it carries the picture.
    EXPECT_NEAR(comLogo.pageHeader().height, report::px(100), 0.01);
    if (const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
        carta.renderPage(0, 96).save(QString::fromLocal8Bit(pasta) + QStringLiteral("/47-CartaCobranca.png"));
}

// The letter from the window: two titles of one client, one selected row
// (the current title prints), and titles of two clients refused.
TYPED_TEST(CobrancaCAR, LetterFromTheWindow)
{
    const qint64 a = this->titulo("A1");
    this->titulo("A2", {{"Vencimento", kHojeCobranca.addDays(-5)}});
    // The only title of the other client; selecting it together with A1 is what must be refused.
    this->titulo("B1", {{"Cliente", "C2"}, {"Vencimento", kHojeCobranca.addDays(-7)}});
    TFCARBaixa w(this->d, nullptr, kHojeCobranca);
    ASSERT_TRUE(janelateste::Abrir(w));
    RespostasRoteirizadas respostas;
    QStringList documentos;
    // Takes the place of the preview and notes the documents in the letter's data, in the order
    // they would print.
    w.VisualizarCarta = [&](TFRel_CartaCobranca& r) {
        documentos.clear();
        for (r.CDSCartaCobranca.first(); !r.CDSCartaCobranca.eof(); r.CDSCartaCobranca.next())
            documentos << r.CDSCartaCobranca.value(QStringLiteral("Documento")).toString();
    };
    // Reopening sets the current title, and the selection is laid over it afterwards without
    // moving it.
    w.Reabrir(a);
    selecionarCAR(w, {"A1", "A2"});
    w.Item("CartaCobranca")->trigger();
    EXPECT_EQ(documentos, (QStringList{"A1", "A2"}));

    // One row selected, another current: the current one prints.
    w.Reabrir(a);
    selecionarCAR(w, {"A2"});
    w.Item("CartaCobranca")->trigger();
    EXPECT_EQ(documentos, QStringList{"A1"});

    // Emptied first so that a list still empty afterwards proves the preview was never reached.
    documentos.clear();
    selecionarCAR(w, {"A1", "B1"});
    w.Item("CartaCobranca")->trigger();
    EXPECT_TRUE(documentos.isEmpty());
    EXPECT_EQ(respostas.ultimo(), MensagemCartaClientesDiferentes);
    // Pins the wording and the line break, since the comparison above would pass whatever text the
    // constant held.
    EXPECT_EQ(MensagemCartaClientesDiferentes,
              u"Somente é possível imprimir a carta de cobrança\npara títulos de um mesmo cliente.");
}

TYPED_TEST(CobrancaCAR, CommissionEditedOnACounterSaleAndOnAFreightTitle)
{
    // Both titles carry the sale key 00042, so the stock rows are within reach of either; what
    // tells the counter sale from the freight title here is Criador, "P" against "V".
    const qint64 balcao = this->titulo("PDV-7", {{"Criador", "P"}, {"Chave", "00042"}, {"ComissVendedor", 1}});
    const qint64 frete = this->titulo("CT-9", {{"Criador", "V"}, {"ComissVendedor", 1}});
    // Two outgoing movements and one incoming for the same sale: only the outgoing ones may take
    // the new commission.
    for (const char* tipo : {"Saída", "Saída", "Entrada"})
        this->inserir("Estoque", {{"Chave1", "00042"}, {"Tipo", tipo}, {"Produto", "P1"}, {"ComissVendedor", 1}});
    // An outgoing movement of another sale, which must keep its 1.
    this->inserir("Estoque", {{"Chave1", "00043"}, {"Tipo", "Saída"}, {"Produto", "P1"}, {"ComissVendedor", 1}});
    TFCARBaixa w(this->d, nullptr, kHojeCobranca);
    ASSERT_TRUE(janelateste::Abrir(w));
    RespostasRoteirizadas respostas;

    // The handler holds this and `ok` by reference, so each step below sets them before it
    // triggers the menu item.
    QString digitado;
    bool ok = true;
    w.ExecutarEditarComissao = [&](TFEditarComissao& dlg) {
        EXPECT_EQ(dlg.windowTitle(), u"Editar comissão");
        // A text that is not a number must be refused with a message naming it, and the dialog
        // must stay usable for the proper value typed next.
        dlg.dbedtComissao->setText(QStringLiteral("dois"));
        dlg.BitBtn1Click();
        EXPECT_EQ(respostas.ultimo(), u"'dois' não é um valor válido para % Comissão.");
        dlg.dbedtComissao->setText(digitado);
        if (const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA"); !pasta.isEmpty()) {
            dlg.show();
            dlg.grab().save(QString::fromLocal8Bit(pasta) + QStringLiteral("/47-TFEditarComissao.png"));
        }
        // Plays the clerk who cancels: the value has been typed but is never confirmed.
        if (!ok) return false;
        dlg.BitBtn1Click();
        // Returns true only if the confirmation went through, which tells the window whether to
        // store the value.
        return dlg.result() == QDialog::Accepted;
    };
    auto comissao = [&](const char* sql, const QVariantList& v = {}) { return this->valor(sql, v).toDouble(); };

    w.Reabrir(balcao);
    digitado = QStringLiteral("2,5");
    w.Item("EditarComissao")->trigger();
    // "2,5" is typed with a decimal comma and must be stored as 2.5.
    EXPECT_DOUBLE_EQ(comissao("SELECT ComissVendedor FROM CAReceber WHERE Chave2 = ?", {balcao}), 2.5);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '00042' AND Tipo = 'Saída' AND ComissVendedor = 2.5"), 2);
    // The two rows left at 1 are the incoming movement of 00042 and the outgoing one of 00043.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Estoque WHERE ComissVendedor = 1"), 2);
    EXPECT_EQ(w.TituloAtual(), balcao);

    // A freight title: the title alone.
    w.Reabrir(frete);
    digitado = QStringLiteral("4");
    w.Item("EditarComissao")->trigger();
    EXPECT_DOUBLE_EQ(comissao("SELECT ComissVendedor FROM CAReceber WHERE Chave2 = ?", {frete}), 4);
    // The outgoing rows of 00042 share this title's key, so a count of zero shows that the freight
    // title did not reach them.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Estoque WHERE ComissVendedor = 4"), 0);

    // Cancelled: nothing changes.
    ok = false;
    digitado = QStringLiteral("9");
    w.Item("EditarComissao")->trigger();
    // Still the 4 of the previous step, not the 9 that was typed.
    EXPECT_DOUBLE_EQ(comissao("SELECT ComissVendedor FROM CAReceber WHERE Chave2 = ?", {frete}), 4);
}

TYPED_TEST(CobrancaCAR, CommissionPaymentUndoneOnTheSelectionAfterTheQuestion)
{
    const QDate pago(2026, 5, 31);
    this->titulo("A1", {{"PagamentoComissao", pago}});
    this->titulo("A2", {{"PagamentoComissao", pago}});
    const qint64 a3 = this->titulo("A3", {{"PagamentoComissao", pago}});
    TFCARBaixa w(this->d, nullptr, kHojeCobranca);
    ASSERT_TRUE(janelateste::Abrir(w));
    RespostasRoteirizadas respostas;
    selecionarCAR(w, {"A1", "A2"});
    // The answer has to be queued before the trigger, because the question is asked and answered
    // inside it.
    respostas.responder(ui::Botao::Nao);
    w.Item("DesfazerComissao")->trigger();
    EXPECT_EQ(respostas.ultimo(), PerguntaDesfazerPagamentoComissao);
    // After a "no" the three payment dates must all still be there.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE PagamentoComissao IS NULL"), 0);

    // The selection is made anew, so this step does not depend on what the refused attempt left
    // selected.
    selecionarCAR(w, {"A1", "A2"});
    respostas.responder(ui::Botao::Sim);
    w.Item("DesfazerComissao")->trigger();
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE PagamentoComissao IS NULL"), 2);
    // A3 was not in the selection and keeps its payment date, though the same "yes" cleared the
    // other two.
    EXPECT_FALSE(this->valor("SELECT PagamentoComissao FROM CAReceber WHERE Chave2 = ?", {a3}).isNull());

    // No selection: the current title.
    w.Reabrir(a3);
    respostas.responder(ui::Botao::Sim);
    w.Item("DesfazerComissao")->trigger();
    // The two cleared before plus A3, reached here as the current title.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE PagamentoComissao IS NULL"), 3);
}
