// The title store and the interest title, on every back-end; two processes
// inserting titles at once.
#include "core/testsupport/BancoAplicacao.h"
#include "platform/db/Transaction.h"
#include "receivables/AtualizacaoTitulo.h"
#include "receivables/CodigosTitulo.h"
#include "receivables/TabelasReceber.h"
#include "receivables/TitulosReceber.h"
#include "sales/TabelasVendas.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <iostream>

using namespace receivables;

template <class B>
class TitulosReceber : public coreteste::BancoAplicacao<B> {
protected:
    TitulosReceber() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas}) {}

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised in the base SetUp returns only from that function, so without this check
        // the inserts would still run with no usable database.
        if (this->IsSkipped()) return;
        // The client with all the data filled in. The billing address sits in columns whose names
        // do not say so: LerTitulo gives Banco2 as the street, RefPessoal1 as the district,
        // RefPessoal2 as the city, AG2 as the state and CC2 as the postal code.
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", "00001"}, {"Nome", "PAGADOR LTDA"}, {"Tipo", "J"}, {"PlanoContas", "1.01.001"},
                       {"Taxa", 2.5}, {"Banco2", "RUA DA COBRANCA, 10"}, {"RefPessoal1", "CENTRO"},
                       {"RefPessoal2", "CAMPINAS"}, {"AG2", "SP"}, {"CC2", "13010-000"}});
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00002"}, {"Nome", "SEGUNDO S/A"}});
        // No PlanoContas here: the interest test needs a client from whom no account can be taken.
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00003"}, {"Nome", "SEM CONTA"}});
        // The payment method and the bank account the titles are written with.
        this->inserir(QStringLiteral("Cad_Faturadores"), {{"Faturador", "01"}, {"Descricao", "BOLETO"}});
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "02"}, {"Descricao", "BANCO"}});
        // Chave matches the one novo() writes. The title itself never gets a Cliente2, so the
        // second client that LerTitulo returns can only come from this row.
        this->inserir(QStringLiteral("Vendas"), {{"Chave", "00010"}, {"Documento", "000010"}, {"Cliente", "00001"},
                                                 {"Cliente2", "00002"}});
    }

    // Inserts a title on document 00010 and returns its Chave2. An empty `criador` is stored as
    // NULL, which the second-client test relies on, while an empty `cliente` is passed on as it
    // is. The amount has four decimals on purpose, so a store that rounded to cents would fail the
    // read test.
    qint64 novo(const QString& criador, const QString& cliente = QStringLiteral("00001"))
    {
        CamposTitulo c;
        c.definir(QStringLiteral("Chave"), QStringLiteral("00010"))
            .definir(QStringLiteral("Documento"), QStringLiteral("000010P1/2"))
            .definir(QStringLiteral("Cliente"), cliente)
            .definir(QStringLiteral("Emissao"), QDate(2026, 5, 2))
            .definir(QStringLiteral("Vencimento"), QDate(2026, 6, 1))
            .definir(QStringLiteral("Valor"), Currency::fromRaw(501234))   // 50,1234
            .definir(QStringLiteral("Origem"), origem::Documento)
            .definir(QStringLiteral("Criador"), criador.isEmpty() ? QVariant() : QVariant(criador))
            .definir(QStringLiteral("Cheque"), QStringLiteral("000777"))
            .definir(QStringLiteral("Banco"), QStringLiteral("341"))
            .definir(QStringLiteral("Agencia"), QStringLiteral("0001"))
            .definir(QStringLiteral("Tipo"), QStringLiteral("01"))
            .definir(QStringLiteral("Portador"), QStringLiteral("02"))
            .definir(QStringLiteral("Responsavel"), QStringLiteral("ANA"))
            .definir(QStringLiteral("PP"), QStringLiteral("T"))
            .definir(QStringLiteral("Dias"), 30.0);
        return InserirTitulo(this->d, c);
    }
};
TYPED_TEST_SUITE(TitulosReceber, bancoteste::Todos);

TYPED_TEST(TitulosReceber, InsertReadAndUpdateATitle)
{
    // Two titles equal in every field given, so the update of the first can be shown to leave the
    // second alone.
    const qint64 k1 = this->novo(criador::Documento);
    const qint64 k2 = this->novo(criador::Documento);
    EXPECT_GT(k2, k1);

    const std::optional<Titulo> t = LerTitulo(this->d, k1);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->chave2(), k1);
    EXPECT_EQ(t->dinheiro(QStringLiteral("Valor")), Currency::fromRaw(501234));
    EXPECT_EQ(t->data(QStringLiteral("Vencimento")), QDate(2026, 6, 1));
    EXPECT_EQ(t->texto(QStringLiteral("cancelado")), u"F");   // the table's default; names in any case
    EXPECT_TRUE(t->nulo(QStringLiteral("Recebimento")));
    EXPECT_EQ(t->real(QStringLiteral("Dias")), 30.0);
    EXPECT_EQ(t->cliente.nome, u"PAGADOR LTDA");
    EXPECT_EQ(t->cliente.pessoa, u"J");
    EXPECT_EQ(t->cliente.planoContas, u"1.01.001");
    EXPECT_EQ(t->cliente.taxa, 2.5);
    EXPECT_EQ(QStringList({t->cliente.endereco, t->cliente.bairro, t->cliente.cidade, t->cliente.uf, t->cliente.cep}),
              QStringList({"RUA DA COBRANCA, 10", "CENTRO", "CAMPINAS", "SP", "13010-000"}));
    EXPECT_EQ(t->cliente2, u"00002");
    EXPECT_EQ(t->nomeCliente2, u"SEGUNDO S/A");

    CamposTitulo baixa;
    // definir() sets a value and nulo() sets the column to NULL. Columns not named here must keep
    // what they had.
    baixa.definir(QStringLiteral("Recebimento"), QDate(2026, 6, 3))
        .definir(QStringLiteral("Valor"), Currency::fromCents(5100))
        .nulo(QStringLiteral("Cheque"))
        .definir(QStringLiteral("AuditoriaBaixa"), QStringLiteral("O'BRIEN"));   // a quote is just a value
    AtualizarTitulo(this->d, k1, baixa);
    const std::optional<Titulo> b = LerTitulo(this->d, k1);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->data(QStringLiteral("Recebimento")), QDate(2026, 6, 3));
    EXPECT_EQ(b->dinheiro(QStringLiteral("Valor")), Currency::fromCents(5100));
    EXPECT_TRUE(b->nulo(QStringLiteral("Cheque")));
    EXPECT_EQ(b->texto(QStringLiteral("AuditoriaBaixa")), u"O'BRIEN");
    // The other title is untouched.
    EXPECT_EQ(LerTitulo(this->d, k2)->dinheiro(QStringLiteral("Valor")), Currency::fromRaw(501234));

    // No row has the key k2 + 100. Reading it gives an empty optional, but updating it throws, so
    // a caller cannot take an update that hit no row for a success.
    EXPECT_FALSE(LerTitulo(this->d, k2 + 100));
    EXPECT_THROW(AtualizarTitulo(this->d, k2 + 100, baixa), db::Error);
    // Only the table's own columns, never its key.
    EXPECT_THROW(AtualizarTitulo(this->d, k1, CamposTitulo().definir(QStringLiteral("Valor = 0 --"), 1)), db::Error);
    EXPECT_THROW(InserirTitulo(this->d, CamposTitulo().definir(QStringLiteral("Chave2"), 5)), db::Error);
    // An insert with no columns at all is refused too, instead of writing a row of defaults.
    EXPECT_THROW(InserirTitulo(this->d, CamposTitulo()), db::Error);
}

// All the titles here share the same Chave, so the document row with its second client is there in
// each case and only Criador decides whether the name is read. A NULL Criador counts as a
// document's title; a counter sale does not, even when its Chave matches a document.
TYPED_TEST(TitulosReceber, SecondClientOnlyForTitlesOfADocument)
{
    struct Caso {
        QString criador;
        bool comSegundo;
    } casos[] = {{criador::Documento, true}, {criador::ChequeDevolvido, true}, {QString(), true},
                 {criador::VendaBalcao, false}};
    for (const Caso& c : casos) {
        const std::optional<Titulo> t = LerTitulo(this->d, this->novo(c.criador));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->nomeCliente2, c.comSegundo ? QStringLiteral("SEGUNDO S/A") : QString()) << c.criador.toStdString();
    }
    // A counter-sale title without a client reads without one.
    const std::optional<Titulo> s = LerTitulo(this->d, this->novo(criador::VendaBalcao, QString()));
    // The title must still be found when no client matches it; a read that demanded a client row
    // would lose it.
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->cliente.nome.isEmpty());
}

TYPED_TEST(TitulosReceber, InterestTitle)
{
    // ValorJuros adds the percentage of the title to the given amount and rounds the sum to cents,
    // a half going to the even cent: 12,3450 gives 12,34 and 12,3550 gives 12,36. In the last case
    // 1,5 % of 33,33 is 0,49995, plus 1,2345 is 1,73445, so 1,73.
    struct Caso {
        const char* nome;
        Currency valorTitulo;
        Exact percentual;
        Currency valor;
        Currency esperado;
    } casos[] = {
        {"meio centavo para baixo", Currency::fromCents(10000), 0, Currency::fromRaw(123450), Currency::fromCents(1234)},
        {"meio centavo para cima", Currency::fromCents(10000), 0, Currency::fromRaw(123550), Currency::fromCents(1236)},
        {"dois por cento", Currency::fromCents(5000), 2, Currency(), Currency::fromCents(100)},
        {"multa e juros", Currency::fromCents(3333), Exact::ratio(15, 10), Currency::fromRaw(12345), Currency::fromCents(173)},
    };
    for (const auto& c : casos) EXPECT_EQ(ValorJuros(c.valorTitulo, c.percentual, c.valor), c.esperado) << c.nome;

    // The row: copied columns, today, the dialog's date, "JU", the title's PP.
    const qint64 k = this->novo(criador::Documento);
    const std::optional<Titulo> fonte = LerTitulo(this->d, k);
    ASSERT_TRUE(fonte);
    ParametrosJuros p;
    p.percentual = 2;
    p.vencimento = QDate(2026, 7, 10);
    p.emissao = QDate(2026, 6, 20);
    const qint64 ju = AtualizacaoTitulo(this->d, *fonte, p);
    EXPECT_GT(ju, k);
    const std::optional<Titulo> j = LerTitulo(this->d, ju);
    ASSERT_TRUE(j);
    for (const char* col : {"Chave", "Cliente", "Documento", "Cheque", "Responsavel", "Tipo", "Agencia", "Banco",
                            "Portador", "PP"})
        EXPECT_EQ(j->texto(QString::fromLatin1(col)), fonte->texto(QString::fromLatin1(col))) << col;
    EXPECT_EQ(j->texto(QStringLiteral("PP")), u"T");
    // 2 % of 50,1234 is 1,002468, stored as 1,00: the interest title is in whole cents even when
    // its source is not.
    EXPECT_EQ(j->dinheiro(QStringLiteral("Valor")), Currency::fromCents(100));   // 2 % of 50,1234
    EXPECT_EQ(j->texto(QStringLiteral("Origem")), u"JU");
    EXPECT_EQ(j->data(QStringLiteral("Emissao")), QDate(2026, 6, 20));
    EXPECT_EQ(j->data(QStringLiteral("Vencimento")), QDate(2026, 7, 10));
    EXPECT_EQ(j->texto(QStringLiteral("Cancelado")), u"F");
    EXPECT_TRUE(j->nulo(QStringLiteral("Recebimento")));
    // The source has a Criador, so this shows that the column is left out of the copy.
    EXPECT_TRUE(j->nulo(QStringLiteral("Criador")));

    // The account: the chosen one, else the client's, else none.
    struct Conta {
        QString cliente, escolhida, esperada;
    } contas[] = {{"00001", "3.02.005", "3.02.005"}, {"00001", "", "1.01.001"}, {"00003", "", ""}};
    for (const Conta& c : contas) {
        // Only the account changes between the cases; the rate and the dates set above stay in
        // `p`. An empty text means that the clerk chose none.
        p.planoContas = c.escolhida;
        const qint64 n = AtualizacaoTitulo(this->d, *LerTitulo(this->d, this->novo(criador::Documento, c.cliente)), p);
        EXPECT_EQ(LerTitulo(this->d, n)->texto(QStringLiteral("PlanoContas")), c.esperada) << c.cliente.toStdString();
    }

    // Inside the caller's action: its rollback takes the interest title too.
    const qlonglong antes = this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber"));
    {
        // AtualizacaoTitulo has to take part in the transaction already open. If it committed by
        // itself, the count below would be one higher.
        db::Transaction t(this->d);
        AtualizacaoTitulo(this->d, *fonte, p);
        t.rollback();
    }
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber")), antes);
}

// Two workstations inserting titles at once: each reads back the key of its
// own row, never the other's.
TYPED_TEST(TitulosReceber, TwoProcessesEachGetTheirOwnKey)
{
    constexpr int kProcessos = 2, kTitulos = 60;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child learns the back-end and the database from these variables. The Firebird user and
    // password reach it through the system environment copied above.
    env.insert(QString::fromLatin1(coreteste::kTipo), TypeParam::tipo == db::Backend::Firebird ? "fb" : "sqlite");
    env.insert(QString::fromLatin1(coreteste::kLocal), this->d.params().location);
    env.insert(QStringLiteral("PRADOMERIS_RECEBER_FILHO_TITULOS"), QString::number(kTitulos));
    std::vector<std::unique_ptr<QProcess>> ps;
    // Both children are started before either is waited for; waiting inside this loop would run
    // them one after the other and nothing would compete for keys.
    for (int i = 0; i < kProcessos; ++i) {
        auto p = std::make_unique<QProcess>();
        // The same `env` serves both children. Each process keeps the copy it was given, so
        // changing the name for P1 does not touch P0.
        env.insert(QStringLiteral("PRADOMERIS_RECEBER_FILHO_NOME"), QStringLiteral("P%1").arg(i));
        p->setProcessEnvironment(env);
        // The filter must match the name of the child test below, so rename them together.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=TitulosFilho.IncluiTitulos")});
        ASSERT_TRUE(p->waitForStarted());
        ps.push_back(std::move(p));
    }
    QMap<qint64, QString> chaves;
    int lidas = 0;
    for (auto& p : ps) {
        ASSERT_TRUE(p->waitForFinished(240000));
        const QString saida = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << saida.toStdString() << p->readAllStandardError().toStdString();
        // The child catches database errors, prints them and carries on, so its exit code can be 0
        // although an insert failed.
        EXPECT_FALSE(saida.contains(u"ERRO ")) << saida.toStdString();
        for (const QString& l : saida.split(u'\n')) {
            const QStringList partes = l.trimmed().split(u' ');
            // The test framework's own output is mixed in with the child's. Only lines of three
            // parts starting with CHAVE count, which is why a document name must not contain a
            // blank.
            if (partes.size() != 3 || partes[0] != u"CHAVE") continue;
            ++lidas;
            // A key seen before means that one process read back the other's key, or the same key
            // twice.
            EXPECT_FALSE(chaves.contains(partes[1].toLongLong())) << l.toStdString();
            chaves.insert(partes[1].toLongLong(), partes[2]);
        }
    }
    // 2 × 60 = 120 lines. A child that skipped also exits with 0, and this count is what gives it
    // away.
    EXPECT_EQ(lidas, kProcessos * kTitulos);
    // Each key a process read back is the row it wrote.
    for (auto i = chaves.begin(); i != chaves.end(); ++i)
        EXPECT_EQ(this->valor(QStringLiteral("SELECT Documento FROM CAReceber WHERE Chave2 = ?"), {i.key()}).toString(),
                  i.value());
}

// Run only as a child of the test above: inserts titles named after the
// process, each in its own transaction, and prints the key it got.
TEST(TitulosFilho, IncluiTitulos)
{
    const QString tipo = qEnvironmentVariable(coreteste::kTipo);
    // In an ordinary run the variables are not set, and the test skips instead of failing to
    // connect.
    if (tipo.isEmpty()) GTEST_SKIP() << "só como processo filho";
    // A plain TEST has no fixture behind it, so the child declares the tables and connects by
    // itself. It works on the database that the parent's fixture prepared.
    receivables::DeclararTabelas();
    db::ConnectionParams p;
    p.backend = tipo == u"fb" ? db::Backend::Firebird : db::Backend::SQLite;
    p.location = qEnvironmentVariable(coreteste::kLocal);
    p.user = qEnvironmentVariable("PRADOMERIS_FB_USER");
    p.password = qEnvironmentVariable("PRADOMERIS_FB_PASSWORD");
    db::Database d(QStringLiteral("TesteFilhoTitulos"));
    d.configure(p);
    QString erro;
    ASSERT_TRUE(bancoteste::Conectar(d, &erro)) << erro.toStdString();
    const QString nome = qEnvironmentVariable("PRADOMERIS_RECEBER_FILHO_NOME");
    const int n = qEnvironmentVariableIntValue("PRADOMERIS_RECEBER_FILHO_TITULOS");
    for (int i = 0; i < n; ++i) {
        // Process name and counter, such as "P1-7": different for each title of both processes, so
        // the parent can tell whose row a key leads to.
        const QString documento = QStringLiteral("%1-%2").arg(nome).arg(i);
        try {
            // Declared outside the transaction so that it can be printed after it. The CHAVE line
            // therefore appears only for a title that was committed.
            qint64 k = 0;
            db::inTransaction(d, [&] {
                k = InserirTitulo(d, CamposTitulo()
                                         .definir(QStringLiteral("Documento"), documento)
                                         .definir(QStringLiteral("Valor"), Currency::fromInt(i)));
            });
            std::cout << "CHAVE " << k << ' ' << documento.toStdString() << std::endl;
        } catch (const db::Error& e) {
            std::cout << "ERRO " << e.what() << std::endl;
        }
    }
    d.close();
}
