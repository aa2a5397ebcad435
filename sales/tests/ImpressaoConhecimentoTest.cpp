// The print button's rule: numbering and the fiscal books mark, then the
// CT-e hand-over or the paper form of the profile, with what the clerk is
// told at each step, on SQLite and Firebird.
#include "BancoVendas.h"
#include "PedidoEnviado.h"
#include "core/Comandos.h"
#include "core/Perfil.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "sales/EmissaoCTe.h"
#include "sales/FreightPosting.h"
#include "sales/ImpressaoConhecimento.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTime>
#include <functional>
#include <iostream>
#include <gtest/gtest.h>

namespace {

// Records what the print rule hands over instead of issuing or printing.
class EmissaoGravada : public sales::IEmissaoCTe {
public:
    // Each call is appended as one text, the action followed by the document key, so a test
    // compares order and arguments in a single list. The Vendas row is left as it was: Impresso
    // and Selo change only when a test sets them.
    void Emitir(const sales::PedidoCTe& p) override { chamadas << QStringLiteral("Emitir ") + p.chave; }
    // An empty text means nothing is missing and lets the press go on to numbering. Any other text
    // is what the clerk sees when the CT-e press is stopped.
    QString CamposFaltando(const sales::PedidoCTe&) override { return faltando; }
    void Reimprimir(const sales::PedidoCTe& p) override { chamadas << QStringLiteral("Reimprimir ") + p.chave; }
    void ConsultarResultado(const sales::PedidoCTe& p) override { chamadas << QStringLiteral("Consultar ") + p.chave; }
    bool ImprimirPapel(const sales::PedidoCTe& p, int perfil, const QString& porta) override
    {
        // Profile and port are part of the text, as in "Papel 00001 355 /tmp/lpt1", so a wrong
        // layout or port fails the comparison. Returning true reports a printed form, which the
        // rule turns into ImpressoPapel.
        chamadas << QStringLiteral("Papel %1 %2 %3").arg(p.chave).arg(perfil).arg(porta);
        return true;
    }
    QStringList chamadas;
    QString faltando;   // what the CT-e code would say is missing
};

// Every test starts from a company counter of 41 and one document, "00001", outside the fiscal
// books. The first number given is therefore 42, stored with six digits as "000042".
template <class B>
class ImpressaoConhecimento : public NosBancos<B> {
protected:
    void SetUp() override
    {
        NosBancos<B>::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function. Without this
        // check the inserts below would still run, with no database ready for them.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->exec(QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, CTE, NFScan, Simples) "
                                  "VALUES ('TRANSPORTES', 41, 7, 'F')"));
        this->exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome) VALUES ('00001', 'DESTINO LTDA')"));
        documento(QStringLiteral("00001"), QStringLiteral("00001"));
        // The rule gets a plain pointer to a member of this fixture, so TearDown has to take it
        // back before the fixture is destroyed.
        sales::DefinirEmissaoCTe(&emissao);
    }
    // GoogleTest also calls this after a skipped or failed SetUp, so it must work when the
    // recorder was never set.
    void TearDown() override
    {
        sales::DefinirEmissaoCTe(nullptr);
        NosBancos<B>::TearDown();
    }
    void documento(const QString& chave, const QString& numero)
    {
        // Sender and recipient are both client '00001', the one inserted in SetUp. ER and Impresso
        // start as 'F', the state of a document not yet in the books nor printed. The date passes
        // through toDb because its stored form depends on the back-end.
        this->exec(QStringLiteral("INSERT INTO Vendas (Chave, Documento, Cliente, Remetente, FretePorConta, UF, Emissao, "
                                  "ICMS, ValorNF, ER, Impresso, Devolucao) VALUES (?, ?, '00001', '00001', 'Remetente', "
                                  "'F', ?, 12, 0, 'F', 'F', 'F')"),
                   {chave, numero,
                    db::sql::toDb(this->d.backend(), db::FieldType::DateTime, QDateTime(QDate(2026, 12, 1), QTime(0, 0)))});
    }
    QString campo(const char* coluna, const QString& chave = QStringLiteral("00001"))
    {
        // A column name can't be a bound parameter, so it is put into the SQL text, and the key
        // with it. Pass only constants or keys made by the tests. A NULL column reads as an empty
        // string.
        return this->valor(QStringLiteral("SELECT %1 FROM Vendas WHERE Chave = '%2'").arg(QLatin1String(coluna), chave))
            .toString();
    }
    int cte() { return this->valor(QStringLiteral("SELECT CTE FROM Cad_Empresa")).toInt(); }
    // The press as the window runs it on a stored document.
    sales::DesfechoImpressao imprimir(const QString& cteLigado, const QString& tipo = QStringLiteral("1"))
    {
        // The first two values choose the path: "Sim" or "Não" for the CT-e, then its type, "1" or
        // "2". The rest stays the same for every press.
        const sales::ConfiguracaoImpressao c{cteLigado, tipo, QStringLiteral("/tmp/lpt1"), QStringLiteral("Vazio"), {}};
        // The check must come before PrepararImpressao, which gives the number and marks the
        // books: a refused press then leaves document and counter alone. MostradoDe reads the
        // stored row just before numbering, in place of what the window would show.
        if (!sales::ConferirAntesDeNumerar(this->d, QStringLiteral("00001"), c)) return sales::DesfechoImpressao::Nada;
        sales::PrepararImpressao(this->d, sales::MostradoDe(this->d, QStringLiteral("00001")));
        return sales::ImprimirConhecimento(this->d, QStringLiteral("00001"), c);
    }
    EmissaoGravada emissao;
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(ImpressaoConhecimento, Bancos);

TYPED_TEST(ImpressaoConhecimento, PrimeiraImpressaoNumeraESegundaMantem)
{
    perfil::Marcar(362);
    // The first press takes the counter from 41 to 42 and replaces "00001" by "000042". The second
    // finds the document numbered, prints again and leaves the counter at 42.
    EXPECT_EQ(this->imprimir(QStringLiteral("Não")), sales::DesfechoImpressao::ImpressoPapel);
    EXPECT_EQ(this->campo("Documento"), u"000042");
    EXPECT_EQ(this->campo("ER"), u"T");
    EXPECT_EQ(this->cte(), 42);
    EXPECT_EQ(this->imprimir(QStringLiteral("Não")), sales::DesfechoImpressao::ImpressoPapel);
    EXPECT_EQ(this->campo("Documento"), u"000042");
    EXPECT_EQ(this->cte(), 42);
    // 355 and 362 share one layout.
    EXPECT_EQ(this->emissao.chamadas, QStringList(2, QStringLiteral("Papel 00001 355 /tmp/lpt1")));
    EXPECT_TRUE(this->respostas.textos().isEmpty());
}

TYPED_TEST(ImpressaoConhecimento, PapelSemModeloNumeraEDizQueNaoImprimiu)
{
    // No profile is marked, so there is no form to choose. Numbering has already happened by then,
    // and the document keeps 42 although nothing was printed.
    EXPECT_EQ(this->imprimir(QStringLiteral("Não")), sales::DesfechoImpressao::SemModelo);
    EXPECT_EQ(this->campo("Documento"), u"000042");
    EXPECT_EQ(this->respostas.textos(), QStringList{sales::MensagemSemModeloPapel});
    EXPECT_TRUE(this->emissao.chamadas.isEmpty());
}

TYPED_TEST(ImpressaoConhecimento, PrimeiroPerfilMarcadoEscolheOModelo)
{
    // 406 is marked first and yet 359 is printed, so the order of the Marcar calls does not make
    // the earliest one win.
    perfil::Marcar(406);
    perfil::Marcar(359);
    this->imprimir(QStringLiteral("Não"));
    EXPECT_EQ(this->emissao.chamadas, QStringList{QStringLiteral("Papel 00001 359 /tmp/lpt1")});
}

TYPED_TEST(ImpressaoConhecimento, DocumentoVazioNoPapelFicaSemNumeroENoCTeENumerado)
{
    perfil::Marcar(355);
    // An empty Documento is treated differently by the two paths: the paper press leaves it empty
    // and the counter at 41, and the CT-e press then gives it 42. The paper press has to come
    // first, since afterwards the field is no longer empty.
    this->exec(QStringLiteral("UPDATE Vendas SET Documento = ''"));
    this->imprimir(QStringLiteral("Não"));
    EXPECT_EQ(this->campo("Documento"), QString());
    EXPECT_EQ(this->cte(), 41);
    this->imprimir(QStringLiteral("Sim"));
    EXPECT_EQ(this->campo("Documento"), u"000042");
    EXPECT_EQ(this->emissao.chamadas.last(), u"Emitir 00001");
}

TYPED_TEST(ImpressaoConhecimento, PassosDoCTe)
{
    // simples, impresso and selo are the stored state before the press, and tipo goes into the
    // configuration. The two lists are what must follow, in order and with nothing extra: type "2"
    // adds the homologation message, and a "Pendente" Selo adds its own message and issues
    // nothing.
    struct Caso {
        const char* nome;
        const char* simples;
        const char* impresso;
        const char* selo;
        const char* tipo;
        QStringList mensagens;
        QStringList chamadas;
    };
    const QList<Caso> casos = {
        {"sem regime", "", "F", "", "2", {sales::MensagemSemRegimeTributacao}, {}},
        {"homologação", "F", "F", "", "2", {sales::MensagemHomologacaoCTe}, {QStringLiteral("Emitir 00001")}},
        {"produção", "T", "F", "", "1", {}, {QStringLiteral("Emitir 00001")}},
        {"autorizado", "T", "T", "135230000000123", "1", {}, {QStringLiteral("Reimprimir 00001")}},
        {"pendente", "F", "F", "Pendente", "2", {sales::MensagemHomologacaoCTe, sales::MensagemCTePendente}, {}},
    };
    // All cases use the same row, and Documento and ER carry over from one to the next. The case
    // without a tax regime goes first: it shows that numbering happens even when the press then
    // stops. Later cases show that 42 is kept.
    for (const Caso& c : casos) {
        this->exec(QStringLiteral("UPDATE Cad_Empresa SET Simples = ?"), {QString::fromUtf8(c.simples)});
        this->exec(QStringLiteral("UPDATE Vendas SET Impresso = ?, Selo = ?"),
                   {QLatin1String(c.impresso), QLatin1String(c.selo)});
        // Both recorders accumulate, so they are emptied for each case; otherwise the exact
        // comparisons would include earlier messages and calls.
        this->respostas.limpar();
        this->emissao.chamadas.clear();
        this->imprimir(QStringLiteral("Sim"), QLatin1String(c.tipo));
        EXPECT_EQ(this->respostas.textos(), c.mensagens) << c.nome;
        EXPECT_EQ(this->emissao.chamadas, c.chamadas) << c.nome;
        // Numbered and in the fiscal books before any of the steps.
        EXPECT_EQ(this->campo("Documento"), u"000042") << c.nome;
        EXPECT_EQ(this->campo("ER"), u"T") << c.nome;
    }
}

// A CT-e the schema would refuse (the CT-e code names the missing fields):
// the print stops before the document is numbered or joins the fiscal
// books; the paper form does not ask for them.
TYPED_TEST(ImpressaoConhecimento, CTeComCamposFaltandoNaoNumera)
{
    this->emissao.faltando = QStringLiteral("Faltam dados obrigatórios:\n- CFOP do conhecimento");
    EXPECT_EQ(this->imprimir(QStringLiteral("Sim")), sales::DesfechoImpressao::Nada);
    EXPECT_EQ(this->respostas.textos(), QStringList{this->emissao.faltando});
    EXPECT_TRUE(this->emissao.chamadas.isEmpty());
    EXPECT_EQ(this->campo("Documento"), u"00001");
    EXPECT_EQ(this->campo("ER"), u"F");
    EXPECT_EQ(this->cte(), 41);

    // faltando is still set here on purpose: the paper press must go through and take 42 despite
    // it.
    perfil::Marcar(355);
    EXPECT_EQ(this->imprimir(QStringLiteral("Não")), sales::DesfechoImpressao::ImpressoPapel);
    EXPECT_EQ(this->campo("Documento"), u"000042");

    this->emissao.faltando.clear();
    this->respostas.limpar();
    this->imprimir(QStringLiteral("Sim"));
    EXPECT_EQ(this->emissao.chamadas.last(), u"Emitir 00001");
}

TYPED_TEST(ImpressaoConhecimento, SemEmissaoLigadaDizQueNaoEstaDisponivel)
{
    // With no issuer set the press still numbers the document, and only then tells the clerk that
    // the function is unavailable.
    sales::DefinirEmissaoCTe(nullptr);
    perfil::Marcar(355);
    this->imprimir(QStringLiteral("Não"));
    EXPECT_EQ(this->respostas.ultimo(), comandos::MensagemIndisponivel);
    EXPECT_EQ(this->campo("Documento"), u"000042");
}

// A sales document made from a pending order is an ordinary row of the
// freight window: printed (numbered), posted again, its payment method or
// "F. Valor" touched, cancelled and reversed, it keeps every line and
// title as sent (what was sold, what is owed, when).
TYPED_TEST(ImpressaoConhecimento, DocumentoDePedidoPendenteGuardaLinhasETitulos)
{
    perfil::Marcar(355);
    const QString chave = EnviarPedidoDeTeste(this->d, QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
    ASSERT_FALSE(chave.isEmpty());
    // This snapshot is the reference for every step below. The goods add up to 100 x 2.00 + 3 x
    // 50.00 = 350.00, split into two titles of 175.00, dated the day of sending and 30 days later.
    const QStringList enviado = ValoresDoPedido(this->d, chave);
    // Fatal, because the lines below index all four entries.
    ASSERT_EQ(enviado.size(), 4);
    EXPECT_TRUE(enviado[0].endsWith(u"P1 -100 x 2.00 Saída2 1")) << enviado[0].toStdString();
    EXPECT_TRUE(enviado[1].endsWith(u"P2 -3 x 50.00 Saída2 1")) << enviado[1].toStdString();
    EXPECT_TRUE(enviado[2].contains(u" 175.00 175.00 2026-12-01 PE 07")) << enviado[2].toStdString();
    EXPECT_TRUE(enviado[3].contains(u" 175.00 175.00 2026-12-31 PE 07")) << enviado[3].toStdString();

    // The steps run in this order on one document, each from the state the previous one left; the
    // reversal needs the cancellation before it. cancelado is the flag both titles must carry
    // after the step.
    const struct {
        const char* passo;
        std::function<void()> acao;
        const char* cancelado;
    } passos[] = {
        {"impresso e numerado",
         [&] {
             // The fixture's imprimir works only on "00001", so the two calls are made here with
             // the key of the sent order.
             sales::PrepararImpressao(this->d, sales::MostradoDe(this->d, chave));
             sales::ImprimirConhecimento(this->d, chave, {QStringLiteral("Não"), QStringLiteral("1"),
                                                          QStringLiteral("/tmp/lpt1"), QStringLiteral("Vazio"), {}});
         },
         "F"},
        {"lançado de novo", [&] { sales::GravarLancamento(this->d, chave); }, "F"},
        {"parcelas refeitas", [&] { sales::RefazerParcelasDoConhecimento(this->d, chave); }, "F"},
        {"cancelado", [&] { sales::Cancelamento(this->d, chave, QStringLiteral("Pedido desfeito")); }, "T"},
        {"estornado", [&] { sales::EstornarCancelamento(this->d, chave); }, "F"},
    };
    for (const auto& p : passos) {
        p.acao();
        EXPECT_EQ(ValoresDoPedido(this->d, chave), enviado) << p.passo;
        // The snapshot stays equal even through the cancellation, so it does not show the
        // Cancelado flag. The flag is counted apart, and both titles must have it.
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Chave = ? AND Cancelado = ?"),
                               {chave, QLatin1String(p.cancelado)}),
                  2)
            << p.passo;
    }
    EXPECT_EQ(this->campo("Documento", chave), u"000042");
    EXPECT_EQ(this->campo("ER", chave), u"T");
    // The title's number is the document's number plus its installment: "000042" and "P1/2" for
    // the first of two. Ordering by Chave2 brings that one first.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Documento FROM CAReceber WHERE Chave = ? ORDER BY Chave2"), {chave}).toString(),
              u"000042P1/2");
    EXPECT_EQ(this->emissao.chamadas, QStringList{QStringLiteral("Papel %1 355 /tmp/lpt1").arg(chave)});
}

// Two workstations press print on two new documents at the same moment:
// each gets its own number and the counter counts both.
TYPED_TEST(ImpressaoConhecimento, DoisProcessosImprimindoRecebemNumerosDiferentes)
{
    this->documento(QStringLiteral("00002"), QStringLiteral("00002"));
    // The children inherit the whole environment, which is how the Firebird user and password
    // reach them. Back-end and database location are added so that they open this test's database.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(coreteste::kTipo), TypeParam::tipo == db::Backend::Firebird ? "fb" : "sqlite");
    env.insert(QString::fromLatin1(coreteste::kLocal), this->d.params().location);
    std::vector<std::unique_ptr<QProcess>> ps;
    // Both children are started before either is waited for, so that their numbering can overlap.
    // Each process keeps its own copy of env, so changing the key for the second does not affect
    // the first.
    for (const char* chave : {"00001", "00002"}) {
        env.insert(QStringLiteral("PRADOMERIS_VENDAS_FILHO_CHAVE"), QLatin1String(chave));
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        // The child is this same program, filtered down to the one test that numbers a document.
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=ImpressaoConhecimentoFilho.Numera")});
        ASSERT_TRUE(p->waitForStarted());
        ps.push_back(std::move(p));
    }
    for (auto& p : ps) {
        ASSERT_TRUE(p->waitForFinished(240000));
        const QString saida = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << saida.toStdString() << p->readAllStandardError().toStdString();
        // Exit code 0 is not enough: a skipped child, or one that caught a database error, also
        // ends with 0. The printed number shows that it did the work; "NUMERO 0000" fits both
        // 000042 and 000043.
        EXPECT_TRUE(saida.contains(u"NUMERO 0000")) << saida.toStdString();
    }
    const QStringList numeros = {this->campo("Documento", QStringLiteral("00001")),
                                 this->campo("Documento", QStringLiteral("00002"))};
    // Either process may win, so both orders are accepted, but not the same number twice. The
    // counter must end at 41 + 2 = 43, or one increment was lost.
    EXPECT_TRUE(numeros == (QStringList{"000042", "000043"}) || numeros == (QStringList{"000043", "000042"}))
        << numeros.join(u' ').toStdString();
    EXPECT_EQ(this->cte(), 43);
}

}

// Run only as a child of the test above: numbers one document for print.
TEST(ImpressaoConhecimentoFilho, Numera)
{
    const QString tipo = qEnvironmentVariable(coreteste::kTipo);
    // In an ordinary run of the whole program the variable is absent and the test skips itself.
    if (tipo.isEmpty()) GTEST_SKIP() << "só como processo filho";
    // The tables are only declared here; the parent has already created them in the shared
    // database.
    for (const coreteste::Declaracao declarar : DonosDasTabelasDeVendas) declarar();
    db::ConnectionParams p;
    p.backend = tipo == u"fb" ? db::Backend::Firebird : db::Backend::SQLite;
    p.location = qEnvironmentVariable(coreteste::kLocal);
    p.user = qEnvironmentVariable("PRADOMERIS_FB_USER");
    p.password = qEnvironmentVariable("PRADOMERIS_FB_PASSWORD");
    db::Database d(QStringLiteral("TesteFilhoImpressao"));
    d.configure(p);
    QString erro;
    ASSERT_TRUE(bancoteste::Conectar(d, &erro)) << erro.toStdString();
    // The clerk at that workstation may change documents of earlier days.
    direitos::DefinirFonte([](const QString&) { return QStringLiteral("T"); });
    try {
        const sales::ResultadoNumeracao r =
            sales::PrepararImpressao(d, sales::MostradoDe(d, qEnvironmentVariable("PRADOMERIS_VENDAS_FILHO_CHAVE")));
        // The parent searches the output for this text, so its wording must match the check there.
        std::cout << "NUMERO " << r.documento.toStdString() << std::endl;
    } catch (const db::Error& e) {
        // A database error is printed rather than thrown on, so the parent can show its text when
        // the expected number is missing.
        std::cout << "ERRO " << e.what() << std::endl;
    }
    direitos::DefinirFonte({});
    d.close();
}
