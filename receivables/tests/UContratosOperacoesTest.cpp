// The contracts window's operations as a clerk uses them: the repetition
// dialog (and a "Vezes" that is no number), unification of marked titles,
// addition and discount, follow-up notes and sellers, the receipt, the
// collection e-mail to a mail server started by the test (five titles,
// two without collection, missing settings, a text-mode bearer, nothing
// left in the temporary folder) and the scheduling notice of Ctrl+L.
#include "ServidorSmtpLote.h"
#include "core/Comandos.h"
#include "core/Configuracao.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/ini/IniFile.h"
#include "platform/net/EmailSmtp.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/EmailContratos.h"
#include "receivables/EmissaoDuplicata.h"
#include "receivables/OperacoesContratos.h"
#include "receivables/TabelasReceber.h"
#include "receivables/UAcompanhamentoContrato.h"
#include "receivables/UCARDesconto.h"
#include "receivables/UCARUnificar.h"
#include "receivables/UContratos.h"
#include "receivables/UMultiplicar.h"
#include "receivables/UReciboContratos.h"
#include "receivables/UVendedoresComplementares.h"
#include "stock/TabelasEstoque.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Bank collection as the e-mail sees it: a slip PDF for every bearer but
// "TX", whose slips print as text.
class BoletoFalso : public receivables::EmissaoBoletoContrato {
public:
    // The database is kept by reference, so it has to outlive this object.
    explicit BoletoFalso(db::Database& banco) : m_banco(banco) {}
    void Emitir(TFContratos&) override {}
    // Looks the bearer up by Chave2 before touching the disk, so a refused title leaves no file
    // and no entry in caminhos. For "TX" it gives a reason through motivo. The clerk does not see
    // that text: the e-mail test expects the window's own "sem boleto em PDF" message for E6.
    bool GravarPdf(qint64 chave2, const QString& caminho, QString* motivo) override
    {
        db::sql::Statement q = db::sql::exec(m_banco, QStringLiteral("SELECT Portador FROM Contratos WHERE Chave2 = ?"), {chave2});
        q->next();
        if (q->value(0).toString() == u"TX") {
            if (motivo) *motivo = QStringLiteral("boleto impresso em texto");
            return false;
        }
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write(conteudo(chave2));
        // Recorded only after the file has been opened and written, so the list names the PDFs
        // that really existed. The e-mail test walks it afterwards to check that each one is gone.
        caminhos << caminho;
        return true;
    }
    // The key is part of the content because the attachment name tells only the client. E1 and E5
    // both arrive as "BoletoC1.pdf", and just these bytes show which title's slip was attached.
    static QByteArray conteudo(qint64 chave2) { return "%PDF-1.4 boleto " + QByteArray::number(chave2) + "\n%%EOF\n"; }
    QStringList caminhos;

private:
    db::Database& m_banco;
};

// Registers the issuer for the life of a scope and takes it away again in the destructor, which
// also runs when an ASSERT leaves the test early. The pointer is not owned: declare this after the
// issuer, so that it is destroyed first and the registration never points at a dead object.
struct InstalarBoleto {
    explicit InstalarBoleto(receivables::EmissaoBoletoContrato* e) { receivables::DefinirEmissaoBoletoContrato(e); }
    ~InstalarBoleto() { receivables::DefinirEmissaoBoletoContrato(nullptr); }
};

}

template <class B>
class OperacoesJanelaContratos : public coreteste::BancoAplicacao<B> {
protected:
    OperacoesJanelaContratos()
        : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, finance::DeclararTabelas, stock::DeclararTabelas},
                                       true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the inserts below would still run, on a database that was not prepared.
        if (this->IsSkipped()) return;
        // The working folder and the secrets file are both pointed into the temporary folder
        // before anything is read or written, which keeps settings and passwords of the machine
        // out of the test.
        config::DefinirPastaTrabalho(pasta.path());
        net::DefinirArquivoSegredosUsuario(QDir(pasta.path()).filePath(QStringLiteral("segredos.ini")));
        this->Entrar(QStringLiteral("ANA"));
        // The two company names differ on purpose of the checks: the collection e-mail is expected
        // to show Fantasia, while the receipt and the scheduling notice are expected to show
        // RazaoSocial. With equal names a mix-up would go unnoticed.
        this->inserir("Cad_Empresa", {{"RazaoSocial", "TRANSPORTES RAZAO LTDA"}, {"Fantasia", "TRANSFANT"},
                                      {"Email", "cobranca@transfant.com.br"}});
        this->inserir("Cad_Clientes", {{"Cliente", "C1"}, {"Nome", "ALFA LTDA"}, {"EMail", "financeiro@alfa.com.br"}});
        this->inserir("Cad_Clientes", {{"Cliente", "C2"}, {"Nome", "BETA SA"}, {"EMail", "contas@beta.com.br"}});
        // C3 has no e-mail address, which title E7 relies on in the collection test.
        this->inserir("Cad_Clientes", {{"Cliente", "C3"}, {"Nome", "GAMA ME"}});
        this->inserir("Cad_Produtos", {{"Produto", "S1"}, {"Descricao", "MONITORAMENTO"}, {"Servico", "T"}});
        this->inserir("Operacoes", {{"Operacao", "01"}, {"Descricao", "BANCO"}});
        this->inserir("Cad_Vendedor", {{"Vendedor", "V1"}, {"Nome", "CARLOS"}});
        this->inserir("Cad_Vendedor", {{"Vendedor", "V2"}, {"Nome", "DANIELA"}});
    }
    void TearDown() override
    {
        // These settings live outside the fixture, while the temporary folder is deleted with it.
        // They are cleared here so that a later test does not start with a path that is gone.
        config::DefinirPastaTrabalho({});
        net::DefinirArquivoSegredosUsuario({});
        coreteste::BancoAplicacao<B>::TearDown();
    }
    // Inserts one title directly, without the window. NossoNumero is filled in regardless, so a
    // title made with cobranca = false is turned down by the e-mail run for its missing collection
    // date alone. Chave2 is not set here; tests that need it ask chave2().
    void titulo(const char* doc, double valor, const char* cliente, bool cobranca = true, const char* portador = "01",
                const QDate& venc = QDate(2024, 1, 31))
    {
        // The counter is raised first and padded to five digits: the first title of a test gets
        // "00001", the second "00002". The repetition test looks its first title up by that key.
        bancoteste::Valores v = {{"Chave", QStringLiteral("%1").arg(++m_chave, 5, 10, QLatin1Char('0'))},
                                 {"Documento", doc}, {"Valor", valor}, {"Cliente", cliente}, {"Servico", "S1"},
                                 {"Portador", portador}, {"Vencimento", venc}, {"Emissao", QDate(2024, 1, 2)},
                                 {"NossoNumero", "0001"}, {"Acompanhamento", "F"}};
        // Without collection the column is left out of the insert altogether instead of being
        // given an invalid date.
        if (cobranca) v.insert(QStringLiteral("Cobranca"), QDate(2024, 1, 5));
        this->inserir("Contratos", v);
    }
    // Finds the key by document, so the document must be unique in the test: the query has neither
    // an order nor a second condition.
    qint64 chave2(const char* doc)
    {
        return this->valor("SELECT Chave2 FROM Contratos WHERE Documento = ?", {QString::fromLatin1(doc)}).toLongLong();
    }
    // Points the e-mail settings at the server on this machine, whose port is known only once it
    // is running; create the server first. It can be called again to restore the settings, as the
    // collection test does after setting the server name to "Vazio".
    void configurarEmail(int porta)
    {
        ajustes->EMailSmtp = QStringLiteral("127.0.0.1");
        ajustes->EMailPorta = QString::number(porta);
        ajustes->EMailUserID = QStringLiteral("cobranca");
        ajustes->EMailAutenticar = QStringLiteral("Não");
        ajustes.Aplicar();
        // The password as an older installation keeps it: in the shared ini file.
        IniFile(config::CaminhoArquivoIni()).WriteString(QStringLiteral("EMail"), QStringLiteral("Senha"), QStringLiteral("segredo"));
    }
    // Values are changed through the arrow operator, and the tests call Aplicar after each group
    // of changes before they use the window again.
    config::InstalacaoTemporaria ajustes;
    // Marks the rows of the given documents in the grid.
    void marcar(TFContratos& w, const QStringList& docs)
    {
        // Starts from an empty selection, then adds whole rows one by one; the Select flag adds to
        // what is already marked, and Rows widens the single cell to its row. Rows are visited in
        // grid order, so the order of docs does not matter. A document that is not in the grid is
        // passed over silently, so a test that depends on the number should check Marcados().
        w.DBGContratos->clearSelection();
        for (int l = 0; l < w.Modelo().linhasGravadas(); ++l)
            if (docs.contains(w.Modelo().index(l, TFContratos::CDocumento).data().toString()))
                w.DBGContratos->selectionModel()->select(w.Modelo().index(l, 0),
                                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    bool irPara(TFContratos& w, const char* doc)
    {
        // The result is taken before the grid model is reloaded, and the reload follows even when
        // the document was not found, so the grid is brought up to date with the dataset in both
        // cases.
        const bool ok = w.TContratos.Locate(QStringLiteral("Documento"), QString::fromLatin1(doc));
        w.Modelo().recarregar();
        return ok;
    }
    // Deleted together with its contents when the fixture is destroyed, which happens after
    // TearDown.
    QTemporaryDir pasta;
    int m_chave = 0;
};
TYPED_TEST_SUITE(OperacoesJanelaContratos, bancoteste::Todos);

// One window goes through the whole chain, and each step counts on the rows the one before left: 4
// titles, 7 after the repetition, 5 after the unification. Changing the titles at the top
// therefore shifts the counts and sums further down.
TYPED_TEST(OperacoesJanelaContratos, RepeteUnificaEAjustaPelaJanela)
{
    RespostasRoteirizadas respostas;
    this->titulo("SERIE", 80, "C1");
    this->titulo("U1", 100.00, "C2", true, "01", QDate(2024, 2, 1));
    this->titulo("U2", 50.10, "C2", true, "01", QDate(2024, 2, 2));
    this->titulo("U3", 0.90, "C2", true, "01", QDate(2024, 2, 3));
    TFContratos w(this->d);
    ASSERT_TRUE(janelateste::Abrir(w));

    // "Vezes" that is no whole number: told, nothing changes.
    ASSERT_TRUE(this->irPara(w, "SERIE"));
    w.ExecutarDialogo = [](QDialog& dlg) {
        // The cast is to a reference, so if the window opened some other dialog it throws and the
        // test fails here, instead of working on the wrong object. The other dialog handlers in
        // these tests rely on the same thing.
        auto& d = dynamic_cast<TFMultiplicar&>(dlg);
        d.EVezes->setText(QStringLiteral(",5"));
        // The period is wrong as well, but the expected message speaks only of Vezes: that field
        // is checked first and the check stops there.
        d.EPeriodo->setText(QStringLiteral("x"));
        d.BitBtn1->click();
        return 0;
    };
    w.SBMultiplicarClick();
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("',5' não é um valor válido para Vezes."));
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Contratos"), 4);
    // A repetition that goes through renames the original too, from "SERIE" to "01/04". The old
    // name on key 00001 shows that the refused one had not begun to write.
    EXPECT_EQ(this->valor("SELECT Documento FROM Contratos WHERE Chave = '00001'").toString(), QStringLiteral("SERIE"));
    // Three copies a month apart; back on the first title.
    w.ExecutarDialogo = [](QDialog& dlg) {
        auto& d = dynamic_cast<TFMultiplicar&>(dlg);
        d.EVezes->setText(QStringLiteral("3"));
        d.EPeriodo->setText(QString());
        d.BitBtn1->click();
        return 1;
    };
    w.SBMultiplicarClick();
    // Three copies plus the original make four titles, "01/04" to "04/04"; the number after the
    // slash counts the original in. With U1, U2 and U3 that gives the 7 rows checked below.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Contratos WHERE Documento LIKE '%/04'"), 4);
    EXPECT_EQ(w.TContratos.FieldByName(QStringLiteral("Documento")).AsString(), QStringLiteral("01/04"));
    EXPECT_EQ(w.Modelo().linhasGravadas(), 7);

    // Unification of the three marked titles of C2, standing on "01/04".
    const qint64 chaveUnificacao = w.TContratos.FieldByName(QStringLiteral("Chave2")).AsInteger();
    this->marcar(w, {QStringLiteral("U1"), QStringLiteral("U2"), QStringLiteral("U3")});
    // marcar ignores documents it cannot find, so this makes sure that the unification really
    // starts with three rows.
    ASSERT_EQ(w.Marcados().size(), 3);
    w.ExecutarDialogo = [](QDialog& dlg) {
        auto& d = dynamic_cast<TFCARUnificar&>(dlg);
        d.DTPData()->setDate(QDate(2024, 5, 20));
        d.BitBtn1()->click();
        return 1;
    };
    w.SBUnificarClick();
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Processo realizado com sucesso"));
    // The merged titles stay in the table, marked with Origem 'UA' and the Chave2 of the title the
    // cursor stood on, "01/04", although that one was not marked. The key had to be read
    // beforehand, because the cursor ends up on the new title.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Contratos WHERE Origem = 'UA' AND Unificado = ?", {chaveUnificacao}), 3);
    EXPECT_EQ(w.Modelo().linhasGravadas(), 5);
    // 100.00 + 50.10 + 0.90 = 151.00. Three rows left the grid and one came in, hence 7 - 3 + 1 =
    // 5 rows. The new title bears the document "U3", and as the old U3 is no longer in the grid,
    // the search for "U3" further down finds the new one.
    EXPECT_EQ(w.TContratos.FieldByName(QStringLiteral("Valor")).AsCurrency(), Currency::fromCents(15100));
    EXPECT_EQ(w.TContratos.FieldByName(QStringLiteral("Documento")).AsString(), QStringLiteral("U3"));

    // Titles of two clients: the message for the differing one, nothing changes.
    this->marcar(w, {QStringLiteral("U3"), QStringLiteral("01/04"), QStringLiteral("02/04")});
    // Emptied first, so that the comparison below proves there was exactly one message and no
    // success message after it.
    respostas.limpar();
    w.SBUnificarClick();
    EXPECT_EQ(respostas.textos(), QStringList{QStringLiteral("Somente é possível unificar títulos de um mesmo cliente")});
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Contratos WHERE Recebimento IS NULL"), 5);
    // Without the right of settling contracts it does not even ask.
    this->semDireito = QStringList{QStringLiteral("Comissoes")};
    bool perguntou = false;
    w.ExecutarDialogo = [&](QDialog&) { perguntou = true; return 0; };
    w.SBUnificarClick();
    EXPECT_FALSE(perguntou);
    this->semDireito.clear();

    // Addition, then a discount without and with the right.
    w.DBGContratos->clearSelection();
    ASSERT_TRUE(this->irPara(w, "U3"));
    // Runs one complete adjustment: installs the handler that fills in the dialog, then presses
    // the window's button. The handler stays installed after the lambda returns, so it copies both
    // pointers, which refer to string literals. The type goes through UTF-8 because "Acréscimo"
    // has an accent; the amounts are plain ASCII.
    const auto ajuste = [&](const char* tipo, const char* valor) {
        w.ExecutarDialogo = [tipo, valor](QDialog& dlg) {
            auto& d = dynamic_cast<TFCARDesconto&>(dlg);
            d.EDesconto->setText(QString::fromLatin1(valor));
            d.EMotivo->setText(QStringLiteral("negociado"));
            d.CBTipo->setCurrentText(QString::fromUtf8(tipo));
            d.BitBtn1Click();
            return 1;
        };
        w.SBDescontoClick();
    };
    ajuste("Acréscimo", "9,00");
    // 151.00 + 9.00 = 160.00. The discount of 10 that follows is refused for lack of the
    // ExcluirContratos right, so the value has to be the same 160.00 afterwards.
    EXPECT_EQ(w.TContratos.FieldByName(QStringLiteral("Valor")).AsCurrency(), Currency::fromCents(16000));
    this->semDireito = QStringList{QStringLiteral("ExcluirContratos")};
    ajuste("Desconto", "10");
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Você não tem permissão para diminuir o valor do contrato"));
    EXPECT_EQ(w.TContratos.FieldByName(QStringLiteral("Valor")).AsCurrency(), Currency::fromCents(16000));
    this->semDireito.clear();
    // A discount of the full value is accepted. The title drops to zero but is not removed, and
    // the cursor stays on it.
    ajuste("Desconto", "160");
    EXPECT_EQ(w.TContratos.FieldByName(QStringLiteral("Valor")).AsCurrency(), Currency());
    EXPECT_EQ(w.TContratos.FieldByName(QStringLiteral("Documento")).AsString(), QStringLiteral("U3"));
}

TYPED_TEST(OperacoesJanelaContratos, NotasVendedoresEReciboPelaJanela)
{
    RespostasRoteirizadas respostas;
    this->titulo("N1", 75.5, "C1", true, "01", QDate(2023, 6, 5));
    // There is no WHERE because N1 is the only title. It runs before the window opens, so the
    // window reads the text with the title and the receipt can print it under "Obs.:".
    this->exec("UPDATE Contratos SET Observacoes = 'pago em dinheiro'");
    TFContratos w(this->d);
    ASSERT_TRUE(janelateste::Abrir(w));
    const qint64 c = this->chave2("N1");

    // A note typed and the window closed: kept, and the title turns green.
    w.ExecutarDialogo = [](QDialog& dlg) {
        auto& d = dynamic_cast<TFAcompanhamentoContrato&>(dlg);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Acompanhamento da cobrança"));
        d.TAcompanhamentoCobranca.Append();
        d.TAcompanhamentoCobranca.FieldByName(QStringLiteral("Historico")).SetAsString(QStringLiteral("ligou, paga sexta"));
        // The test does not post the note; closing the dialog does. The handler returns 0 and the
        // note is kept all the same, so storing it does not depend on the dialog's result.
        d.Fechra1Click();
        return 0;
    };
    w.Acomoanhamentodacobrana1Click();
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM AcompanhamentoContrato WHERE Chave1 = ?", {c}), 1);
    // The test never fills in Responsavel: the name comes from the user logged in by SetUp.
    EXPECT_EQ(this->valor("SELECT Responsavel FROM AcompanhamentoContrato").toString(), QStringLiteral("ANA"));
    EXPECT_EQ(w.Modelo().index(0, TFContratos::CAcompanhamento).data().toString(), QStringLiteral("T"));
    // An empty note is dropped; deleting the last one clears the flag.
    w.ExecutarDialogo = [](QDialog& dlg) {
        auto& d = dynamic_cast<TFAcompanhamentoContrato&>(dlg);
        EXPECT_EQ(d.Modelo->linhasGravadas(), 1);
        // The dialog opens with the note of the first visit. That one is deleted and a blank one
        // started, so closing has to discard the blank note and also notice that none is left,
        // which takes the title's flag from "T" back to "F".
        d.TAcompanhamentoCobranca.Delete();
        d.TAcompanhamentoCobranca.Append();
        d.Fechra1Click();
        return 0;
    };
    w.Acomoanhamentodacobrana1Click();
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM AcompanhamentoContrato"), 0);
    EXPECT_EQ(this->valor("SELECT Acompanhamento FROM Contratos WHERE Chave2 = ?", {c}).toString(), QStringLiteral("F"));

    // Sellers: shown but not changed while the title is only browsed; taken
    // while it is edited and stored with it.
    const auto escolher = [&](int lista, const QString& nome) {
        w.ExecutarDialogo = [lista, nome](QDialog& dlg) {
            auto& d = dynamic_cast<TFVendedoresComplementares&>(dlg);
            // The eight lists stand for Vendedor03 to Vendedor10 in that order: index 0 is checked
            // against Vendedor03 and index 7 against Vendedor10.
            EXPECT_EQ(d.Listas.size(), 8);
            ui::DBLookupComboBox* cb = d.Listas[lista];
            cb->Recarregar();
            const int i = cb->findText(nome);
            cb->setCurrentIndex(i);
            // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the
            // signal is sent by hand to act like the clerk's choice.
            emit cb->activated(i);
            return 1;
        };
        w.Vendedorescomplementares1Click();
    };
    escolher(0, QStringLiteral("CARLOS"));
    EXPECT_TRUE(this->valor("SELECT Vendedor03 FROM Contratos WHERE Chave2 = ?", {c}).toString().isEmpty());
    w.Alterar();
    escolher(7, QStringLiteral("DANIELA"));
    ASSERT_TRUE(w.Gravar());
    EXPECT_EQ(this->valor("SELECT Vendedor10 FROM Contratos WHERE Chave2 = ?", {c}).toString(), QStringLiteral("V2"));

    // The receipt: the due date in words, no logo band without a logo.
    QString data, valor;
    QStringList linhas;
    // Starts as true so that the EXPECT_FALSE below can pass only if the handler ran and the
    // receipt reported no logo.
    bool comLogo = true;
    w.ImprimirRecibo = [&](TFReciboContratos& r) {
        data = r.QRLData->caption;
        valor = r.QRLValor->caption;
        comLogo = r.ComLogo;
        // The receipt is laid out first; its text lines are read from the prepared pages.
        r.prepare();
        linhas = r.textLines();
        // The picture is taken for one database type only, as the other types would write to the
        // same file name.
        if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA") && TypeParam::tipo == db::Backend::SQLite)
            r.renderPage(0, 60).save(qEnvironmentVariable("PRADOMERIS_CAPTURA") + QStringLiteral("/50-TFReciboContratos.png"));
    };
    w.LogoComprovante = QStringLiteral("Vazio");
    w.SBReciboClick();
    EXPECT_EQ(data, QStringLiteral("05 de junho de 2023"));
    EXPECT_EQ(valor, QStringLiteral("R$ 75,50"));
    EXPECT_FALSE(comLogo);
    const QString impresso = linhas.join(u'\n');
    for (const char* t : {"Recebemos de ", "ALFA LTDA", "R$ 75,50", "MONITORAMENTO", "por este recibo damos plena e total quitação.",
                          "05 de junho de 2023", "TRANSPORTES RAZAO LTDA", "Obs.:", "pago em dinheiro"})
        EXPECT_TRUE(impresso.contains(QString::fromUtf8(t))) << t << "\n" << impresso.toStdString();
    // With a logo file the header band carries it.
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    const QString arquivoLogo = QDir(this->pasta.path()).filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(arquivoLogo));
    w.LogoComprovante = arquivoLogo;
    // The same handler is still installed and overwrites comLogo, which was false after the first
    // receipt.
    w.SBReciboClick();
    EXPECT_TRUE(comLogo);
}

// The phases share one window, one server and one table, so messages and notes add up: 3 after the
// first run, 4 after the second, and still 4 after the runs with missing settings and with a
// refused send. A new phase that sends something has to raise the later counts.
TYPED_TEST(OperacoesJanelaContratos, EmailDeCobrancaDosMarcados)
{
    RespostasRoteirizadas respostas;
    smtplote::ServidorSmtpLote servidor;
    this->configurarEmail(servidor.porta());
    this->titulo("E1", 100, "C1");
    this->titulo("E2", 200, "C1", false);
    this->titulo("E3", 300, "C2");
    this->titulo("E4", 400, "C2", false);
    this->titulo("E5", 500.5, "C1");
    TFContratos w(this->d);
    ASSERT_TRUE(janelateste::Abrir(w));

    // Nothing installed: the function is not available.
    this->marcar(w, {QStringLiteral("E1")});
    w.SBEMailClick();
    EXPECT_EQ(respostas.ultimo(), comandos::MensagemIndisponivel);

    BoletoFalso boletos(this->d);
    // Installed only now because the step above needs a window without an issuer. It comes after
    // boletos, so it is undone before boletos is destroyed.
    InstalarBoleto instalado(&boletos);
    respostas.limpar();
    this->marcar(w, {QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3"), QStringLiteral("E4"),
                     QStringLiteral("E5")});
    w.SBEMailClick();
    // A title that is turned down does not stop the run: E2 and E4 each get a message, E1, E3 and
    // E5 go out silently, and the closing message comes once at the end.
    EXPECT_EQ(respostas.textos(),
              (QStringList{QStringLiteral("Título E2 não possue nosso número ou cobrança, não será enviado"),
                           QStringLiteral("Título E4 não possue nosso número ou cobrança, não será enviado"),
                           QStringLiteral("Processo realizado com sucesso")}));
    const QList<smtplote::Mensagem> ms = servidor.Esperar(3);
    ASSERT_EQ(ms.size(), 3);
    EXPECT_EQ(servidor.Conexoes(), 1);   // one connection for the run
    EXPECT_EQ(ms[0].de, QStringLiteral("<cobranca@transfant.com.br>"));
    EXPECT_EQ(ms[0].para, QStringList{QStringLiteral("<financeiro@alfa.com.br>")});
    // The messages arrive in the order E1, E3, E5, so ms[1] is for C2, and ms[0] and ms[2] are
    // both for C1.
    EXPECT_EQ(ms[1].para, QStringList{QStringLiteral("<contas@beta.com.br>")});
    const smtplote::Partes p = smtplote::Ler(ms[0].dados);
    EXPECT_EQ(p.assunto, QStringLiteral("Título em aberto - TRANSFANT"));
    EXPECT_EQ(p.de, QStringLiteral("TRANSFANT <cobranca@transfant.com.br>"));
    EXPECT_EQ(p.para, QStringLiteral("financeiro@alfa.com.br"));
    // The body is compared line by line, with the space after "Prezado cliente," and the blank
    // lines included. The empty last item means that the text ends with a line break.
    EXPECT_EQ(p.corpo.split(QStringLiteral("\r\n")),
              (QStringList{QStringLiteral("Prezado cliente, "), QString(), QString(),
                           QStringLiteral("Consta em nossos registros um boleto em aberto no valor de R$ 100,00 referente à "
                                          "MONITORAMENTO, favor providenciar devida regularização"),
                           QString(), QStringLiteral("Caso já tenha feito tal pagamento favor desconsiderar este email."),
                           QString(), QString(), QStringLiteral("Att,"), QStringLiteral("TRANSFANT"), QString()}));
    EXPECT_EQ(p.anexos, QStringList{QStringLiteral("BoletoC1.pdf")});
    ASSERT_EQ(p.conteudos.size(), 1);
    EXPECT_EQ(p.conteudos[0], BoletoFalso::conteudo(this->chave2("E1")));
    // The same client's two slips used the same name one after the other.
    EXPECT_EQ(smtplote::Ler(ms[2].dados).anexos, QStringList{QStringLiteral("BoletoC1.pdf")});
    EXPECT_EQ(smtplote::Ler(ms[2].dados).conteudos.value(0), BoletoFalso::conteudo(this->chave2("E5")));
    // Notes on the three sent, none on the others; no PDF left behind.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM AcompanhamentoContrato WHERE Historico = 'Enviado email de cobrança'"), 3);
    EXPECT_EQ(this->valor("SELECT Acompanhamento FROM Contratos WHERE Documento = 'E3'").toString(), QStringLiteral("T"));
    EXPECT_EQ(this->valor("SELECT Acompanhamento FROM Contratos WHERE Documento = 'E2'").toString(), QStringLiteral("F"));
    // An assertion on the number comes first, because the loop below would pass without checking
    // anything if no path had been recorded.
    ASSERT_EQ(boletos.caminhos.size(), 3);
    for (const QString& c : boletos.caminhos) {
        EXPECT_FALSE(QFile::exists(c)) << c.toStdString();
        EXPECT_FALSE(QFileInfo(c).absolutePath().startsWith(this->pasta.path()));
    }
    EXPECT_FALSE(w.ProcessandoLote);

    // A text-mode bearer and a client without e-mail: their messages, the
    // others go on.
    this->titulo("E6", 10, "C1", true, "TX");
    this->titulo("E7", 10, "C3");
    // E6 and E7 were inserted behind the window's back. The dataset is read again first and the
    // grid model then follows it; without both, marcar would not find the new rows.
    w.TContratos.Refresh();
    w.Modelo().recarregar();
    respostas.limpar();
    this->marcar(w, {QStringLiteral("E6"), QStringLiteral("E7"), QStringLiteral("E1")});
    w.SBEMailClick();
    // E7 fails for want of the client's address, yet its message is the one used for missing
    // settings. E1 has no message of its own because it is sent a second time, which brings the
    // server to 4 messages.
    EXPECT_EQ(respostas.textos(), (QStringList{QStringLiteral("Título E6 sem boleto em PDF, não será enviado"),
                                               QStringLiteral("Email não configurado corretamente"),
                                               QStringLiteral("Processo realizado com sucesso")}));
    EXPECT_EQ(servidor.Esperar(4).size(), 4);

    // Settings missing: one message a title, nothing sent, no note.
    this->ajustes->EMailSmtp = QStringLiteral("Vazio");
    this->ajustes.Aplicar();
    respostas.limpar();
    this->marcar(w, {QStringLiteral("E1"), QStringLiteral("E3")});
    w.SBEMailClick();
    EXPECT_EQ(respostas.textos(), (QStringList{QStringLiteral("Email não configurado corretamente"),
                                               QStringLiteral("Email não configurado corretamente"),
                                               QStringLiteral("Processo realizado com sucesso")}));
    EXPECT_EQ(servidor.Mensagens().size(), 4);
    // Three notes from the first run and one from E1's second e-mail. The failed titles add none.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM AcompanhamentoContrato"), 4);

    // A refused send: the error, no note.
    this->configurarEmail(servidor.porta());
    servidor.RecusarDados(true);
    respostas.limpar();
    this->marcar(w, {QStringLiteral("E3")});
    w.SBEMailClick();
    ASSERT_EQ(respostas.textos().size(), 2);
    // Only the beginning is compared, since what follows "Erro: " depends on the failure itself.
    EXPECT_TRUE(respostas.textos()[0].startsWith(QStringLiteral("Ocorreu um erro ao tentar enviar Pedido por EMail.\rErro: ")));
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM AcompanhamentoContrato"), 4);
}

// The same action switches between releasing and blocking, depending on the title's state. Only
// the release sends a notice and reports the address it went to.
TYPED_TEST(OperacoesJanelaContratos, CtrlLLiberaComAvisoEBloqueiaSemAviso)
{
    RespostasRoteirizadas respostas;
    smtplote::ServidorSmtpLote servidor;
    this->configurarEmail(servidor.porta());
    this->ajustes->EMailPaginaAgendamento = QStringLiteral("https://www.transfant.com.br/Site/Agendamentoavulso");
    this->ajustes.Aplicar();
    this->titulo("AG", 10, "C2");
    this->exec("UPDATE Contratos SET Observacoes = 'portao 3'");
    TFContratos w(this->d);
    ASSERT_TRUE(janelateste::Abrir(w));
    // Two rounds show that blocking removes exactly what releasing added: "portao 3" becomes
    // "portao 3 - Agendamento liberado" and then "portao 3" again. A leftover would show up in the
    // second round as a doubled or longer text.
    for (int vez = 0; vez < 2; ++vez) {
        respostas.limpar();
        w.TMIAgendamentoClick();
        EXPECT_EQ(respostas.textos(), QStringList{QStringLiteral("EMail do agendamento enviado para:\rcontas@beta.com.br")});
        EXPECT_EQ(w.TContratos.FieldByName(QStringLiteral("Observacoes")).AsString(),
                  QStringLiteral("portao 3 - Agendamento liberado"));
        respostas.limpar();
        w.TMIAgendamentoClick();
        EXPECT_TRUE(respostas.textos().isEmpty());
        EXPECT_EQ(w.TContratos.FieldByName(QStringLiteral("Agendar")).AsString(), QStringLiteral("F"));
        EXPECT_EQ(w.TContratos.FieldByName(QStringLiteral("Observacoes")).AsString(), QStringLiteral("portao 3"));
    }
    // Four clicks but two messages, one for each release.
    const QList<smtplote::Mensagem> ms = servidor.Esperar(2);
    ASSERT_EQ(ms.size(), 2);
    const smtplote::Partes p = smtplote::Ler(ms[0].dados);
    EXPECT_EQ(p.assunto, QStringLiteral("Agendamento - TRANSPORTES RAZAO LTDA"));
    const QStringList linhas = p.corpo.split(QStringLiteral("\r\n"));
    // Lines are checked by position, up to index 17, so the length is asserted first. Blank lines
    // count, and adding one to the notice shifts the indices after it.
    ASSERT_GE(linhas.size(), 19);
    EXPECT_EQ(linhas[0], QStringLiteral("Prezado cliente,"));
    EXPECT_EQ(linhas[4], QStringLiteral("Foi contratado um serviço em nossa empresa de (MONITORAMENTO) e seu agendamento "
                                        "já encontra-se disponível."));
    EXPECT_EQ(linhas[7], QStringLiteral("para fazer o devido agendamento por favor entrar em nosso site e fazê-lo através "
                                        "do link \"Agendamento\" ou usar o link "
                                        "https://www.transfant.com.br/Site/Agendamentoavulso"));
    EXPECT_EQ(linhas[11], QStringLiteral("Cordialmente, "));
    EXPECT_EQ(linhas[13], QStringLiteral("Setor de agendamento"));
    EXPECT_EQ(linhas[17], QStringLiteral("Esta é uma mensagem automática, qualquer resposta a este email será descartada"));
}

// The dialogs as the clerk sees them (only when screenshots are asked for).
TYPED_TEST(OperacoesJanelaContratos, CapturasDosDialogos)
{
    // Skipped unless the variable names a folder, and run for one database type only, since the
    // file names do not carry the type.
    if (!qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA") || TypeParam::tipo != db::Backend::SQLite) GTEST_SKIP();
    const QString pastaShots = qEnvironmentVariable("PRADOMERIS_CAPTURA");
    this->titulo("S1", 75.5, "C1");
    TFContratos w(this->d);
    ASSERT_TRUE(janelateste::Abrir(w));
    receivables::AdicionarAcompanhamentoContrato(this->d, this->chave2("S1"), QStringLiteral("Cliente pediu 2ª via"),
                                                 QStringLiteral("ANA"));
    // Shows the dialog without running it, lets Qt lay it out and paint it, saves the picture
    // under the dialog's object name and rejects it. With 0 returned as the result the window goes
    // on as after a cancelled dialog.
    w.ExecutarDialogo = [&](QDialog& d) {
        d.show();
        QApplication::processEvents();
        d.grab().save(pastaShots + QStringLiteral("/50-") + d.objectName() + QStringLiteral(".png"));
        d.reject();
        return 0;
    };
    w.SBMultiplicarClick();
    w.Acomoanhamentodacobrana1Click();
    // The sellers dialog is pictured while the title is being edited, the state in which it takes
    // changes; Cancelar then gives the edit up.
    w.Alterar();
    w.Vendedorescomplementares1Click();
    w.Cancelar();
    w.grab().save(pastaShots + QStringLiteral("/50-TFContratos.png"));
}
