// The warehouse windows driven as a clerk does, offscreen: two entries in a
// row with their lines, discount and freight and the forecasts they make,
// the cost question, the cancellation with its reason; the item register's
// next code and its delete refusal; the sector register's code and its
// delete question. With PRADOMERIS_CAPTURA set each window is saved there.
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/GradeEdicao.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"
#include "stock/UEntradaAlmoxarifado.h"
#include "platform/ui/ControlesDados.h"
#include "stock/UProdutosAlmoxarifado.h"
#include "stock/URel_EntradaAlmoxarifado.h"
#include "stock/USetores.h"
#include "stock/DocumentoAlmoxarifado.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <gtest/gtest.h>

using bancoteste::Todos;

namespace {
// Does nothing when the variable is unset or empty, so ordinary runs write no pictures.
void capturarAlmox(QWidget& w, const char* nome)
{
    if (const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
        w.grab().save(pasta + QStringLiteral("/73-") + QLatin1String(nome) + QStringLiteral(".png"));
}
}

// Signs a user in and loads what an entry refers to: a payment term, a supplier, a carrier, an
// account with its group, and two items. The tests then work through the windows themselves, with
// `cabecalho` filling and posting a head and `linha` typing one line, and read the outcome back
// from the database. `respostas` answers the message boxes, so no test waits for a person.
template <class B>
class JanelasAlmoxarifado : public coreteste::BancoAplicacao<B> {
protected:
    JanelasAlmoxarifado()
        : coreteste::BancoAplicacao<B>({sales::DeclararTabelas, finance::DeclararTabelas, stock::DeclararTabelas}, true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped()) return;
        this->Entrar(QStringLiteral("ANA"));
        // Three due days mean three instalments for each entry with this term, and the forecast
        // counts in the tests rest on that.
        this->inserir(QStringLiteral("Cad_Faturadores"),
                      {{"Faturador", "03"}, {"Descricao", "30/60/90"}, {"Prazo01", 30.0}, {"Prazo02", 60.0}, {"Prazo03", 90.0}});
        this->inserir(QStringLiteral("Cad_Fornecedores"),
                      {{"Fornecedor", "00001"}, {"RazaoSocial", "Papelaria Sul"}, {"Transportador", "F"}});
        // Marked as a carrier; `cabecalho` names it in the entry's Transportador field, to go with
        // the freight.
        this->inserir(QStringLiteral("Cad_Fornecedores"),
                      {{"Fornecedor", "00002"}, {"RazaoSocial", "Rodovias Norte"}, {"Transportador", "T"}});
        this->inserir(QStringLiteral("Despesas"),
                      {{"Despesa", "3.01"}, {"Descricao", "Material de escritório"}, {"Grupo", "0007"}, {"Movimento", "T"}});
        this->inserir(QStringLiteral("Cad_GruposDespesas"), {{"Grupo", "0007"}, {"Descricao", "Administração"}});
        // The register test depends on these two codes: with A0002 the highest, the next one
        // proposed is A0003.
        for (auto [p, desc] : {std::pair{"A0001", "Papel A4"}, std::pair{"A0002", "Caneta azul"}})
            this->inserir(QStringLiteral("ProdutosAlmoxarifado"),
                          {{"Produto", p}, {"Descricao", desc}, {"Unidade", "UN"}, {"Custo", 1.0}, {"Servico", "F"}});
    }
    // Fills the head being edited and posts it.
    void cabecalho(TFEntradaAlmoxarifado& j, const char* documento, double desconto, double frete)
    {
        // The dataset must already be in insert or edit, so Incluir or Edit comes before this
        // helper.
        db::Dataset& e = j.TEntrada;
        e.FieldByName(QStringLiteral("Fornecedor")).SetAsString(QStringLiteral("00001"));
        e.FieldByName(QStringLiteral("Documento")).SetAsString(QString::fromLatin1(documento));
        e.FieldByName(QStringLiteral("Data")).SetAsDate(QDate(2026, 3, 1));
        // The account is compulsory: without it Gravar refuses the head.
        e.FieldByName(QStringLiteral("Despesa")).SetAsString(QStringLiteral("3.01"));
        e.FieldByName(QStringLiteral("TpRecebimento")).SetAsString(QStringLiteral("03"));
        e.FieldByName(QStringLiteral("DescontoValor")).SetAsFloat(desconto);
        e.FieldByName(QStringLiteral("Frete")).SetAsFloat(frete);
        e.FieldByName(QStringLiteral("Transportador")).SetAsString(QStringLiteral("00002"));
        // An ASSERT in a helper leaves only the helper. The test is marked as failed, but its
        // following steps still run.
        ASSERT_TRUE(j.Gravar());
    }
    // Types a line in the lines grid and presses Enter through it.
    void linha(TFEntradaAlmoxarifado& j, const char* produto, const char* quantidade, const char* preco)
    {
        ui::GradeEdicao* g = j.DBGItens;
        ui::ModeloEdicao* m = g->Modelo();
        // Starts a new line only when none is open, so the helper works both right after a head
        // was saved and after an earlier line.
        if (j.TItens.state() != db::State::Insert) j.TItens.Insert();
        // The grid's model has to take in the line being inserted before linhaAtual is asked for
        // its row; all the typing below goes to that row.
        m->recarregar();
        const int l = m->linhaAtual();
        ASSERT_TRUE(g->Digitar(l, m->coluna(QStringLiteral("Produto")), QString::fromLatin1(produto)));
        ASSERT_TRUE(g->Digitar(l, m->coluna(QStringLiteral("Quantidade")), QString::fromLatin1(quantidade)));
        ASSERT_TRUE(g->Digitar(l, m->coluna(QStringLiteral("Preco")), QString::fromLatin1(preco)));
        // Enter acts on the current cell, so the price, the last value typed, is made current
        // first. Tests that need the line stored at once check the dataset's state afterwards and
        // post it if it is still open.
        g->setCurrentIndex(m->index(l, m->coluna(QStringLiteral("Preco"))));
        g->Enter();
    }
    // Answers queued with `responder` are used in order and `padrao` covers the rest. `limpar`
    // empties the record of messages, so it is called just before a step whose messages are
    // checked.
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(JanelasAlmoxarifado, Todos);

TYPED_TEST(JanelasAlmoxarifado, TwoEntriesInARowWithForecastsCostAndCancellation)
{
    this->respostas.padrao(ui::Botao::Sim);
    TFEntradaAlmoxarifado j(this->d);
    ASSERT_TRUE(janelateste::Abrir(j));
    EXPECT_EQ(j.windowTitle(), u"Entrada em almoxarifado");

    // First entry: 4 × 25.00, discount 10.00, freight 10.00 → T 100.00.
    j.Incluir();
    // The key is assigned as soon as the entry is started, before anything is typed in the head.
    EXPECT_EQ(j.TEntrada.FieldByName(QStringLiteral("Chave")).AsString(), u"00001");
    this->cabecalho(j, "123", 10, 10);
    this->linha(j, "A0001", "4", "25");
    j.GerarPrevisoes();
    // Three instalments of the 30/60/90 term plus one forecast for the freight.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Chave = '00001' AND Criador = 'A'")), 4);
    // The amount filter leaves out the freight's 10,00, so the first row by Chave2 is the first
    // instalment, numbered 1/3 after the document.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Documento FROM Orcamento WHERE Chave = '00001' AND Valor > 20 "
                                         "ORDER BY Chave2"))
                  .toString(),
              u"123 1/3");
    // The price was typed: the cost question came and was answered Sim.
    EXPECT_TRUE(this->respostas.contem(QStringLiteral("Alterar preço de custo?")));
    // The mark of a typed price is down once the question has been answered.
    EXPECT_FALSE(j.PrecoAlterado());
    EXPECT_TRUE(j.LTotal->text().contains(u"100,00")) << j.LTotal->text().toStdString();
    capturarAlmox(j, "TFEntradaAlmoxarifado");

    // Second entry right after: its line is its own, the first keeps one.
    j.Incluir();
    EXPECT_EQ(j.TEntrada.FieldByName(QStringLiteral("Chave")).AsString(), u"00002");
    this->cabecalho(j, "124", 0, 0);
    this->linha(j, "A0002", "2", "5");
    j.GerarPrevisoes();
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Chave1 = '00001'")), 1);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Chave1 = '00002'")), 1);
    // The line takes its document number from the head, although `linha` never types one.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Documento FROM EstoqueAlmoxarifado WHERE Chave1 = '00002'")).toString(),
              u"124");
    // No freight this time, so the three instalments are all there is.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Chave = '00002'")), 3);

    // A head post without account is refused with the message.
    j.TEntrada.Edit();
    j.TEntrada.FieldByName(QStringLiteral("Despesa")).Clear();
    // Clearing the record makes sure the message read below belongs to this refusal.
    this->respostas.limpar();
    EXPECT_FALSE(j.Gravar());
    EXPECT_EQ(this->respostas.ultimo(), u"O plano de contas é obrigatório.");
    // Gives up the refused edit, so that the dataset is free to move to another entry below.
    j.CancelarEdicao();

    // The document of the first entry changes: its forecasts follow.
    ASSERT_TRUE(j.TEntrada.Locate(QStringLiteral("Chave"), QStringLiteral("00001")));
    j.TEntrada.Edit();
    j.TEntrada.FieldByName(QStringLiteral("Documento")).SetAsString(QStringLiteral("124"));
    ASSERT_TRUE(j.Gravar());
    // Number 124 already belongs to the second entry. That is a question and not a refusal: the
    // default Sim lets the save go through.
    EXPECT_TRUE(this->respostas.contem(QStringLiteral("Documento já utilizado")));
    // The underscore stands for one digit, so 124 1/3 to 124 3/3 match. Three come from each
    // entry, and the freight forecast of the first is not among them.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Documento LIKE '124 _/3'")), 6);

    // Cancelling: the reason is asked until given.
    this->respostas.limpar();
    // The order of the queue matters: Sim confirms the cancellation, the empty reason makes the
    // window ask again, and "Devolvido" ends the questions.
    this->respostas.responder(ui::Botao::Sim);
    this->respostas.responder(ui::Botao::OK, QString());
    this->respostas.responder(ui::Botao::OK, QStringLiteral("Devolvido"));
    j.Cancelamento();
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Historico FROM EstoqueAlmoxarifado WHERE Chave1 = '00001'")).toString(),
              u"Devolvido");
    // The freight forecast goes together with the instalments.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Chave = '00001'")), 0);
    EXPECT_TRUE(j.LTotal->text().startsWith(u"Cancelado em ")) << j.LTotal->text().toStdString();
    EXPECT_FALSE(j.DBGItens->isEnabled());

    // The printouts of the second entry are prepared with its lines.
    const auto dados = almoxarifado::LerDadosImpressao(this->d, QStringLiteral("00002"));
    TFRel_CompEntradaAlmoxarifado comprovante({}, dados);
    EXPECT_GE(comprovante.prepare(), 1);
    EXPECT_TRUE(comprovante.textLines().join(u'\n').contains(u"Caneta azul"));
    TFRel_AutorizacaoPagamentoAlmoxarifado autorizacao(QStringLiteral("Empresa"), dados);
    EXPECT_GE(autorizacao.prepare(), 1);
    TFRel_NF64A nota(dados);
    // A single line fits on one page; the case of several pages has its own test below.
    EXPECT_EQ(nota.prepare(), 1);
    if (const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA"); !pasta.isEmpty()) {
        comprovante.renderPage(0, 70).save(pasta + QStringLiteral("/73-TFRel_CompEntradaAlmoxarifado.png"));
        autorizacao.renderPage(0, 70).save(pasta + QStringLiteral("/73-TFRel_AutorizacaoPagamentoAlmoxarifado.png"));
        nota.renderPage(0, 70).save(pasta + QStringLiteral("/73-TFRel_NF64A.png"));
    }
}

// A line's price keyed into its cell as a clerk types it: four places are
// taken ("12,345", "160,0000"), one more or a sign are refused naming the
// text and the column, the typing staying in the cell. The grid shows the
// four places, the database keeps them and the receipt prints them; the
// entry's total is the lines' exact sum rounded once, on the label and in
// the forecasts alike.
TYPED_TEST(JanelasAlmoxarifado, ALinePriceKeepsFourPlacesAndTakesNoSign)
{
    this->respostas.padrao(ui::Botao::Nao);
    TFEntradaAlmoxarifado j(this->d);
    ASSERT_TRUE(janelateste::Abrir(j));
    j.Incluir();
    this->cabecalho(j, "321", 0, 0);
    ui::GradeEdicao* g = j.DBGItens;
    ui::ModeloEdicao* m = g->Modelo();
    const int preco = m->coluna(QStringLiteral("Preco"));
    // Keys into the price cell of the line being typed, then Enter; what
    // the cell's editor still holds when it was refused.
    const auto digitarPreco = [&](const QString& texto) -> std::optional<QString> {
        // Returns nothing when the cell closed, meaning the price was taken, and the text left in
        // the editor when it was refused.
        const int l = m->linhaAtual();
        g->setFocus();
        g->setCurrentIndex(m->index(l, preco));
        for (QChar c : texto) {
            // Looked up again for every key: the first one goes to the grid, which opens the
            // editor, and the rest must go to that editor.
            QWidget* alvo = g->indexWidget(g->currentIndex());
            janelateste::tecla(alvo ? alvo : g, 0, Qt::NoModifier, QString(c));
        }
        QWidget* editor = g->indexWidget(g->currentIndex());
        // A text that no check expects, so a cell that fails to open shows up as a plain failure
        // and is not mistaken for an accepted price.
        if (!editor) return QStringLiteral("(a célula não abriu)");
        this->respostas.limpar();
        janelateste::tecla(editor, Qt::Key_Return);
        // Gives the event loop a turn, so that an editor which is closing is gone before it is
        // looked for.
        QTest::qWait(10);
        if (auto* aberto = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()))) {
            const QString ficou = aberto->text();
            // Drops the refused text, so the next attempt starts with a closed cell.
            janelateste::tecla(aberto, Qt::Key_Escape);
            return ficou;
        }
        return std::nullopt;
    };
    // `guardado` is the stored price counted in ten-thousandths, so 12,345 is 123450; `mostrado`
    // is the same price as the grid writes it, with four places.
    const struct {
        const char *produto, *quantidade, *preco;
        qint64 guardado;   // ten-thousandths
        const char* mostrado;
    } linhas[] = {{"A0001", "3", "12,345", 123450, "12,3450"}, {"A0002", "1", "160,0000", 1600000, "160,0000"}};
    for (const auto& l : linhas) {
        SCOPED_TRACE(l.preco);
        if (j.TItens.state() != db::State::Insert) j.TItens.Insert();
        m->recarregar();
        ASSERT_TRUE(g->Digitar(m->linhaAtual(), m->coluna(QStringLiteral("Produto")), QString::fromLatin1(l.produto)));
        ASSERT_TRUE(g->Digitar(m->linhaAtual(), m->coluna(QStringLiteral("Quantidade")), QString::fromLatin1(l.quantidade)));
        // One text has five decimals, one has a sign and one is too large: 922337203685478 in
        // ten-thousandths is 9223372036854780000, just above the 64-bit maximum of
        // 9223372036854775807.
        for (const QString& recusado : {QStringLiteral("12,34567"), QStringLiteral("-3"), QStringLiteral("922337203685478")}) {
            EXPECT_EQ(digitarPreco(recusado), recusado);
            // Comparing the whole list also proves that each refusal gives exactly one message.
            EXPECT_EQ(this->respostas.textos(), QStringList{QStringLiteral("'%1' não é um valor válido para Preço.").arg(recusado)});
        }
        EXPECT_EQ(digitarPreco(QString::fromLatin1(l.preco)), std::nullopt);
        EXPECT_TRUE(this->respostas.textos().isEmpty()) << this->respostas.textos().join(u'|').toStdString();
        g->setCurrentIndex(m->index(m->linhaAtual(), preco));
        g->Enter();
        // Enter may leave the line open; it has to be posted before the query below can find it.
        if (j.TItens.state() != db::State::Browse) j.TItens.Post();
        // The query's value arrives as a double, so it is turned back into a Currency and compared
        // exactly in ten-thousandths.
        EXPECT_EQ(Currency::fromDouble(this->valor(QStringLiteral("SELECT Preco FROM EstoqueAlmoxarifado WHERE Produto = ?"),
                                                   {QString::fromLatin1(l.produto)})
                                           .toDouble()),
                  Currency::fromRaw(l.guardado));
    }
    // Reloaded so that the cells show the stored rows and not what was typed; the loop then stops
    // at the saved lines.
    m->recarregar();
    QStringList naGrade;
    for (int r = 0; r < m->linhasGravadas(); ++r) naGrade << m->index(r, preco).data().toString();
    EXPECT_EQ(naGrade, (QStringList{QStringLiteral("12,3450"), QStringLiteral("160,0000")}));
    janelateste::Foto(j, QStringLiteral("73-TFEntradaAlmoxarifado-precos"));

    // 3 × 12,345 + 160 = 197,035: one rounding, on the label and in the forecasts.
    j.GerarPrevisoes();
    const Currency total = j.TotalizarEntrada();
    EXPECT_EQ(total, Currency::fromCents(19704));
    EXPECT_TRUE(j.LTotal->text().contains(u"197,04")) << j.LTotal->text().toStdString();
    // Adding the instalments up again checks that dividing the total among them neither lost nor
    // gained a cent.
    EXPECT_EQ(Currency::fromDouble(this->valor(QStringLiteral("SELECT SUM(Valor) FROM Orcamento WHERE Chave = ?"),
                                               {j.TEntrada.FieldByName(QStringLiteral("Chave")).AsString()})
                                       .toDouble()),
              total);

    const auto dados = almoxarifado::LerDadosImpressao(this->d, j.TEntrada.FieldByName(QStringLiteral("Chave")).AsString());
    TFRel_CompEntradaAlmoxarifado comprovante({}, dados);
    EXPECT_GE(comprovante.prepare(), 1);
    const QString papel = comprovante.textLines().join(u'\n');
    EXPECT_TRUE(papel.contains(u"R$ 12,3450")) << papel.toStdString();
    EXPECT_TRUE(papel.contains(u"R$ 160,0000")) << papel.toStdString();
    if (const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
        comprovante.renderPage(0, 70).save(pasta + QStringLiteral("/73-TFRel_CompEntradaAlmoxarifado-precos.png"));
}

// A quantity read from a bar code into "Quantidade" whose line is past what
// an amount holds (7.891.234.567.890 × 1.200,00) is refused with the total
// named, and the line keeps what it had: nothing of it is stored, the
// entry's total unchanged.
TYPED_TEST(JanelasAlmoxarifado, ALineWhoseTotalIsPastTheLimitIsRefused)
{
    this->respostas.padrao(ui::Botao::Nao);
    TFEntradaAlmoxarifado j(this->d);
    ASSERT_TRUE(janelateste::Abrir(j));
    j.Incluir();
    this->cabecalho(j, "654", 0, 0);
    this->linha(j, "A0001", "2", "1.200,00");
    // The good line, 2 × 1.200,00, has to be stored before the total is taken, since 2.400,00 is
    // the figure compared at the end.
    if (j.TItens.state() != db::State::Browse) j.TItens.Post();
    const Currency antes = j.TotalizarEntrada();
    EXPECT_EQ(antes, Currency::fromInt(2400));
    ui::GradeEdicao* g = j.DBGItens;
    ui::ModeloEdicao* m = g->Modelo();
    j.TItens.Insert();
    m->recarregar();
    const int l = m->linhaAtual();
    ASSERT_TRUE(g->Digitar(l, m->coluna(QStringLiteral("Produto")), QStringLiteral("A0002")));
    // The price goes in before the quantity, so it is the quantity that completes the
    // multiplication and meets the limit.
    ASSERT_TRUE(g->Digitar(l, m->coluna(QStringLiteral("Preco")), QStringLiteral("1.200,00")));
    this->respostas.limpar();
    // The quantity would fit by itself; its product with the price, about 9,47 quadrillion, is
    // some ten times what a Currency can hold. That is why the message names Total and not
    // Quantidade.
    EXPECT_FALSE(g->Digitar(l, m->coluna(QStringLiteral("Quantidade")), QStringLiteral("7.891.234.567.890")));
    EXPECT_EQ(this->respostas.textos(),
              QStringList{QStringLiteral("O valor 9.469.481.481.468.000,00 passa do limite do campo Total.")});
    // The refused value does not linger in the field, which is as empty as before the typing.
    EXPECT_TRUE(j.TItens.FieldByName(QStringLiteral("Quantidade")).IsNull());
    janelateste::Foto(j, QStringLiteral("73-TFEntradaAlmoxarifado-linha-alem-do-limite"));
    // The half-typed line is dropped, so the final total covers stored lines only.
    if (j.TItens.state() != db::State::Browse) j.TItens.Cancel();
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Quantidade > 1000")), 0);
    EXPECT_EQ(j.TotalizarEntrada(), antes);
}

// "+", the head typed without its account, "O plano de contas é
// obrigatório.", then Cancel: the clerk gave the new entry up and it is not
// kept. A saved entry without lines, edited and cancelled, stays.
TYPED_TEST(JanelasAlmoxarifado, ANewEntryGivenUpAfterARefusedSaveIsNotKept)
{
    TFEntradaAlmoxarifado j(this->d);
    ASSERT_TRUE(janelateste::Abrir(j));
    // Counts in the database and not in the window's dataset, so a head left behind in the table
    // would be noticed.
    const auto cabecalhos = [this] { return this->contar(QStringLiteral("SELECT COUNT(*) FROM EntradaAlmoxarifado")); };

    j.Incluir();
    // Starting an entry already stores a head, before anything is typed. Giving it up must
    // therefore delete a row, not just drop an edit.
    EXPECT_EQ(cabecalhos(), 1);
    j.TEntrada.FieldByName(QStringLiteral("Fornecedor")).SetAsString(QStringLiteral("00001"));
    j.TEntrada.FieldByName(QStringLiteral("Documento")).SetAsString(QStringLiteral("321"));
    this->respostas.limpar();
    EXPECT_FALSE(j.Gravar());
    EXPECT_EQ(this->respostas.ultimo(), u"O plano de contas é obrigatório.");
    j.CancelarEdicao();
    EXPECT_EQ(cabecalhos(), 0);
    // The window's own dataset has to lose the row too, not only the table.
    EXPECT_TRUE(j.TEntrada.IsEmpty());

    // Saved with its account, it is the clerk's entry: a later edit given up keeps it.
    j.Incluir();
    this->cabecalho(j, "322", 0, 0);
    // This head has been saved successfully once, and that is what sets it apart from the one
    // above; having no lines does not make it disposable.
    j.TEntrada.Edit();
    j.TEntrada.FieldByName(QStringLiteral("Documento")).SetAsString(QStringLiteral("323"));
    j.CancelarEdicao();
    EXPECT_EQ(cabecalhos(), 1);
    // Only the edit is undone: the number returns to 322 and the typed 323 is lost.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Documento FROM EntradaAlmoxarifado")).toString(), u"322");

    // Another new entry given up leaves the saved one alone.
    j.Incluir();
    EXPECT_EQ(cabecalhos(), 2);
    j.CancelarEdicao();
    EXPECT_EQ(cabecalhos(), 1);
    // After the new head is removed, the window stands on the saved entry again.
    EXPECT_EQ(j.TEntrada.FieldByName(QStringLiteral("Documento")).AsString(), u"322");
}

TYPED_TEST(JanelasAlmoxarifado, InvoiceFooterContinuesOnEveryPageButTheLast)
{
    // Written straight to the tables, since only the printing is under test here.
    this->inserir(QStringLiteral("EntradaAlmoxarifado"),
                  {{"Chave", "00001"}, {"Fornecedor", "00001"}, {"Documento", "9"}, {"Data", QDate(2026, 3, 1)},
                   {"Despesa", "3.01"}, {"Observacoes", "Observação final"}});
    // Enough lines to run past one page; the ASSERT on the page count below confirms it, as with a
    // single page there would be no continuation to check.
    for (int i = 0; i < 120; ++i)
        this->inserir(QStringLiteral("EstoqueAlmoxarifado"),
                      {{"Chave1", "00001"}, {"Produto", "A0001"}, {"Quantidade", 1.0}, {"Preco", 2.0}, {"ICMS", 18.0},
                       {"Tipo", "Entrada"}, {"Cancelado", "F"}});
    TFRel_NF64A nota(almoxarifado::LerDadosImpressao(this->d, QStringLiteral("00001")));
    const int paginas = nota.prepare();
    ASSERT_GE(paginas, 2);
    // The double spaces belong to the printed text, and the search needs them exactly as they are.
    const QString continua = QStringLiteral("Esta  nota  fiscal  é  composta de  outras  páginas");
    for (int p = 0; p < paginas; ++p) {
        QStringList textos;
        // An element's text may depend on the page number and the page count, so both are passed,
        // with pages counted from 1. Elements that have no text are left out.
        for (const auto& el : nota.elements(p))
            if (auto t = el->text({p + 1, paginas, {}})) textos << *t;
        const QString pagina = textos.join(u'\n');
        const bool ultima = p + 1 == paginas;
        // The continuation notice and the asterisks must appear on each page before the last, and
        // the remarks on the last alone. The page index is printed when a check fails.
        EXPECT_EQ(pagina.contains(continua), !ultima) << p;
        EXPECT_EQ(pagina.contains(u"**********"), !ultima) << p;
        EXPECT_EQ(pagina.contains(u"Observação final"), ultima) << p;
    }
}

TYPED_TEST(JanelasAlmoxarifado, ItemRegisterAndSectors)
{
    this->respostas.padrao(ui::Botao::Sim);
    {
        // Each window lives in its own block, so it is destroyed before the next one opens.
        TFProdutosAlmoxarifado f(this->d);
        ASSERT_TRUE(janelateste::Abrir(f));
        f.Incluir();
        EXPECT_EQ(f.TProdutos.FieldByName(QStringLiteral("Produto")).AsString(), u"A0003");
        EXPECT_EQ(f.TProdutos.FieldByName(QStringLiteral("Servico")).AsString(), u"F");
        f.TProdutos.FieldByName(QStringLiteral("Descricao")).SetAsString(QStringLiteral("Grampeador"));
        EXPECT_TRUE(f.TProdutos.Post());
        capturarAlmox(f, "TFProdutosAlmoxarifado");
        // An item with movements is kept.
        this->inserir(QStringLiteral("EstoqueAlmoxarifado"),
                      {{"Chave1", "00001"}, {"Produto", "A0003"}, {"Quantidade", 1.0}, {"Tipo", "Entrada"}, {"Cancelado", "F"}});
        ASSERT_TRUE(f.TProdutos.Locate(QStringLiteral("Produto"), QStringLiteral("A0003")));
        // The default answer is Sim, so a declined question cannot be the cause: the delete is
        // stopped by the movement just inserted.
        EXPECT_FALSE(f.TProdutos.Delete());
        EXPECT_TRUE(this->respostas.ultimo().contains(u"movimentação"));
    }
    {
        // With 3 marked, a new item gets no proposed code and its code box accepts typing, the
        // opposite of the numbering checked above.
        perfil::Marcar(3);
        TFProdutosAlmoxarifado f(this->d);
        f.Incluir();
        EXPECT_TRUE(f.TProdutos.FieldByName(QStringLiteral("Produto")).AsString().isEmpty());
        EXPECT_FALSE(f.DBEProduto->SomenteLeitura);
        // The insert is abandoned, so no item without a code is stored.
        f.TProdutos.Cancel();
    }
    {
        TFProdutosAlmoxar p(this->d);
        ASSERT_TRUE(janelateste::Abrir(p));
        janelateste::digitar(p.ECodigo, QStringLiteral("A0002"));
        janelateste::tecla(p.ECodigo, Qt::Key_Return);
        // Checked with ASSERT because the next line dereferences the result, which is empty if
        // nothing was chosen.
        ASSERT_TRUE(p.Resultado());
        EXPECT_EQ(p.Resultado()->codigo, u"A0002");
        capturarAlmox(p, "TFProdutosAlmoxar");
    }
    TFSetores s(this->d);
    ASSERT_TRUE(janelateste::Abrir(s));
    s.DBNavigator1->Executar(ui::AcaoNavegador::Incluir);
    // The table is empty, so numbering starts at 001, padded to three digits.
    EXPECT_EQ(s.TSetores.FieldByName(QStringLiteral("CodSetor")).AsString(), u"001");
    s.TSetores.FieldByName(QStringLiteral("Descricao")).SetAsString(QStringLiteral("Oficina"));
    EXPECT_TRUE(s.TSetores.Post());
    capturarAlmox(s, "TFSetores");
    this->respostas.limpar();
    // A queued answer goes before the default Sim, so this one question is declined and the sector
    // has to remain.
    this->respostas.responder(ui::Botao::Nao);
    EXPECT_FALSE(s.TSetores.Delete());
    EXPECT_EQ(this->respostas.ultimoTitulo(), u"Quorel - Exclusão de Registro");
    EXPECT_EQ(this->respostas.ultimo(), u"Deseja realmente excluir este Setor ?");
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Cad_Setores")), 1);
}

// The sector register as the exit window opens it, a child of the main
// window: wide enough for code and name, the names read from their first
// letter ("OFICINA", not "FICINA").
TYPED_TEST(JanelasAlmoxarifado, TheSectorsOpenWithTheirNamesWhole)
{
    for (auto [codigo, nome] : {std::pair{"001", "OFICINA"}, std::pair{"002", "ADMINISTRAÇÃO"}, std::pair{"003", "EXPEDIÇÃO"}})
        this->inserir(QStringLiteral("Cad_Setores"), {{"CodSetor", codigo}, {"Descricao", QString::fromUtf8(nome)}});
    QMdiArea area;
    area.resize(1366, 660);
    area.show();
    // The MDI area takes ownership through its subwindow, so this widget needs no delete of its
    // own.
    auto* origem = new QWidget;
    area.addSubWindow(origem)->show();
    auto* s = new TFSetores(this->d);
    almoxarifado::MostrarComoFilho(s, origem);
    // Pending layout and resize events must run before sizes are read, and again after the cell is
    // made current.
    QApplication::processEvents();
    s->DBGrid1->setFocus();
    // Making the name cell current is what would scroll the grid sideways if the column did not
    // fit, pushing the first letters out of sight.
    s->DBGrid1->setCurrentIndex(s->Modelo->index(0, 1));
    QApplication::processEvents();
    EXPECT_GE(s->width(), 400);
    EXPECT_EQ(s->DBGrid1->horizontalScrollBar()->value(), 0);
    const QRect nome = s->DBGrid1->visualRect(s->Modelo->index(0, 1));
    // The whole cell has to lie inside the visible area, which a scroll position of zero alone
    // does not prove.
    EXPECT_TRUE(s->DBGrid1->viewport()->rect().contains(nome)) << nome.x() << "," << nome.width();
    // Closes the frame that holds the register, and not just the register inside it.
    s->parentWidget()->close();
}
