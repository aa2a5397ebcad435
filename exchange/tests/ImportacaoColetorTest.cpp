// The data-collector sales import: the reader as a pure function of the
// bytes (lines taken and refused), the rows written on SQLite and Firebird,
// the file refused whole with every bad line named, and keys shared with
// the freight document window's counter across processes.
#include "exchange/tests/BancoExportacao.h"

#include "core/Comandos.h"
#include "core/Numeracao.h"
#include "exchange/ImportacaoColetor.h"
#include "platform/db/Transaction.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

using namespace exportacao;

namespace {

// A header line: client in 11-14, seller in 28-29, payment kind in 30-31.
QByteArray cabecalhoColetor(const char* cliente, const char* vendedor = "01", const char* pagamento = "02")
{
    // The star and nine blanks fill columns 1-10, the padded client 11-14 and thirteen blanks
    // 15-27, so the seller lands on 28-29 and the payment kind on 30-31. leftJustified pads but
    // does not cut: a client longer than four characters would push the later fields to the right.
    // An empty client gives four blanks.
    return "*" + QByteArray(9, ' ') + QByteArray(cliente).leftJustified(4, ' ') + QByteArray(13, ' ') + vendedor
        + pagamento + "\r\n";
}
// An item line: product in 1-4, quantity in 5-10.
QByteArray itemColetor(const char* produto, const char* quantidade)
{
    // The product is padded but the quantity goes in as given, so "1" makes a five-column line and
    // "" ends the line after column 4. The reader has to cope with lines shorter than ten columns.
    return QByteArray(produto).leftJustified(4, ' ') + QByteArray(quantidade) + "\r\n";
}

QString motivosColetor(const ArquivoColetor& a)
{
    // Joins "line:reason" pieces with bars, so a whole result compares as one text. The case loop
    // below splits on the same bar, so a reason that held one would count as two.
    QStringList m;
    for (const LinhaRecusada& r : a.recusadas) m << QString::number(r.linha) + QLatin1Char(':') + r.motivo;
    return m.join(QLatin1Char('|'));
}

}

TEST(LeituraColetor, LinhasAceitasERecusadas)
{
    // Seven lines: header, two items, a blank line, header, two items. " P2 " has blanks on both
    // sides for the reader to strip, and the zeros of "000012" must read as 12.
    const QByteArray arquivo = cabecalhoColetor("0001", "07", "03") + itemColetor("P1", "000012") + itemColetor(" P2 ", "3.5")
        + "\r\n" + cabecalhoColetor("0002") + itemColetor("P3", "-2") + itemColetor("P4", "+1.25");
    const ArquivoColetor a = LerArquivoColetor(arquivo);
    EXPECT_TRUE(a.recusadas.isEmpty()) << motivosColetor(a).toStdString();
    ASSERT_EQ(a.vendas.size(), 2);
    EXPECT_EQ(a.vendas[0].Cliente, QStringLiteral("0001"));
    EXPECT_EQ(a.vendas[0].Vendedor, QStringLiteral("07"));
    EXPECT_EQ(a.vendas[0].TpRecebimento, QStringLiteral("03"));
    ASSERT_EQ(a.vendas[0].itens.size(), 2);
    EXPECT_EQ(a.vendas[0].itens[0].Produto, QStringLiteral("P1"));
    EXPECT_EQ(a.vendas[0].itens[0].Quantidade, 12);
    EXPECT_EQ(a.vendas[0].itens[1].Produto, QStringLiteral("P2"));
    EXPECT_EQ(a.vendas[0].itens[1].Quantidade, 3.5);
    EXPECT_EQ(a.vendas[1].linha, 5);   // the blank line counts
    // A sign in the file is kept: "-2" stays below zero here, and "+1.25" is accepted as 1.25.
    EXPECT_EQ(a.vendas[1].itens[0].Quantidade, -2);
    EXPECT_EQ(a.vendas[1].itens[1].Quantidade, 1.25);

    // Refused lines, each with its number; LF line ends and a last line without one.
    const struct {
        QByteArray arquivo;
        // Each expected reason is the line number and the start of the text, with bars between; an
        // empty text means no line is refused. A bare "*" does not reach columns 11-14, so its
        // client counts as blank. The item under it is not refused as well: one bad header gives
        // one message.
        const char* motivos;
    } casos[] = {
        {itemColetor("P1", "1") + cabecalhoColetor("0001"), "1:item antes"},
        {cabecalhoColetor("0001") + itemColetor("P1", "12a"), "2:quantidade \"12a\""},
        {cabecalhoColetor("0001") + itemColetor("P1", "1e3") + itemColetor("P1", "1.") + itemColetor("P1", ""),
         "2:quantidade \"1e3\"|3:quantidade \"1.\"|4:quantidade \"\""},
        {cabecalhoColetor("0001") + itemColetor("", "1"), "2:código do produto em branco"},
        {cabecalhoColetor(""), "1:código do cliente em branco"},
        {"*\nP1  1\n", "1:código do cliente em branco"},
        {QByteArray("*         0001\nP1  000001;DROP"), ""},   // columns after 10 are not read
    };
    for (const auto& c : casos) {
        const QString m = motivosColetor(LerArquivoColetor(c.arquivo));
        // Skipping empty parts matters for the case that expects nothing: otherwise "" would split
        // into one empty text, which is a prefix of everything, and a single refused line would
        // pass unnoticed.
        const QStringList esperados = QString::fromUtf8(c.motivos).split(QLatin1Char('|'), Qt::SkipEmptyParts);
        const QStringList obtidos = m.split(QLatin1Char('|'), Qt::SkipEmptyParts);
        ASSERT_EQ(obtidos.size(), esperados.size()) << m.toStdString();
        for (int i = 0; i < esperados.size(); ++i) EXPECT_TRUE(obtidos[i].startsWith(esperados[i])) << m.toStdString();
    }
    // Bytes that are no text at all are read without harm.
    QByteArray lixo;
    // 37 is odd, so i * 37 % 256 goes through all 256 byte values before repeating, and 512 steps
    // give each value twice: 0, 37, 74 and so on. Zero bytes, line ends and the star are therefore
    // among them.
    for (int i = 0; i < 512; ++i) lixo += char(i * 37 % 256);
    const ArquivoColetor l = LerArquivoColetor(lixo);
    EXPECT_FALSE(l.recusadas.isEmpty());
}

// Runs each test below once per back-end of the list. The base depends on B, so its members are
// reached through this->, without which the compiler would not look them up there.
template <class B>
class ImportacaoColetor : public BancoExportacao<B> {
protected:
    void SetUp() override
    {
        BancoExportacao<B>::SetUp();
        // A skip in the base SetUp returns from that function alone, so it is checked again here
        // before the database is touched.
        if (this->IsSkipped()) return;
        // The company is in SP (BancoExportacao).
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "0001"}, {"Nome", "Mercado Local"}, {"UF", "sp"}, {"Tipo", "J"}});
        // With 0001 in the company's state and 0003 of type "F", this client is the one that takes
        // ICMS2. The lower-case "sp" of 0001 must still count as SP: taken for another state, that
        // "J" client would get 12 on P1 where the sale test expects 18.
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "0002"}, {"Nome", "Atacado Mineiro"}, {"UF", "MG"}, {"Tipo", "J"}});
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "0003"}, {"Nome", "Consumidor MG"}, {"UF", "MG"}, {"Tipo", "F"}});
        this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", "P1"}, {"Descricao", "Arroz"}, {"Preco_Tabela", "10.50"},
                                                        {"ICMS", 18.0}, {"ICMS2", 12.0}, {"Referencia", "LOTE-ARROZ-2024-A"}});
        this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", "P2"}, {"Descricao", "Feijão"}, {"Preco_Tabela", "7.25"},
                                                        {"ICMS", 17.0}, {"ICMS2", 7.0}, {"Referencia", "FEIJAO"}});
        // The payment kinds the import accepts; "77" is left out so that a header naming it is
        // refused.
        for (const char* f : {"01", "02", "03"})
            this->inserir(QStringLiteral("Cad_Faturadores"), {{"Faturador", f}, {"Descricao", "Recebimento"}});
        this->Entrar(QStringLiteral("MARIA"));
    }
    // Read before and after an import: it must move by the number of sales written and stay put
    // when the import fails.
    QString contador() { return this->valor(QStringLiteral("SELECT Vendas FROM Numeracao")).toString(); }
    // Reads and writes in one go. The path, day and user are fixed because the tests look for them
    // again in Observacoes, Emissao and Emissor.
    ResultadoColetor importar(const QByteArray& bytes)
    {
        return ImportarVendasColetor(this->d, LerArquivoColetor(bytes), QStringLiteral("/coletor/vendas 01.txt"),
                                     QDate(2024, 3, 5), QStringLiteral("MARIA"));
    }
};
TYPED_TEST_SUITE(ImportacaoColetor, bancoteste::Todos);

TYPED_TEST(ImportacaoColetor, DuasVendasDeDoisItens)
{
    const QString antes = this->contador();
    const ResultadoColetor r = this->importar(cabecalhoColetor("0001", "05", "01") + itemColetor("P1", "000012")
                                              + itemColetor("P2", "2.5") + cabecalhoColetor("0002", "06", "03")
                                              + itemColetor("P1", "1") + itemColetor("P2", "3"));
    ASSERT_EQ(r.chaves.size(), 2);
    EXPECT_EQ(r.itens, 4);
    EXPECT_EQ(r.chaves[0].toLongLong() + 1, r.chaves[1].toLongLong());
    // The first sale takes the number after the old counter and the second the next one, and the
    // counter rests on the last key given, so no number is skipped.
    EXPECT_EQ(r.chaves[0].toLongLong(), antes.toLongLong() + 1);
    EXPECT_EQ(this->contador().toLongLong(), r.chaves[1].toLongLong());

    db::sql::Statement v = db::sql::exec(
        this->d, QStringLiteral("SELECT Chave, Emissao, Cliente, Emissor, Documento, Pedido, Observacoes, Vendedor, "
                                "TpRecebimento FROM Vendas ORDER BY Chave"));
    ASSERT_TRUE(v->next());
    EXPECT_EQ(v->value(0).toString(), r.chaves[0]);
    // fromDb turns the form this back-end stores into a date and time before the comparison, so
    // the same line serves every back-end.
    EXPECT_EQ(db::sql::fromDb(this->d.backend(), db::FieldType::DateTime, v->value(1)).toDateTime().date(), QDate(2024, 3, 5));
    EXPECT_EQ(v->value(2).toString(), QStringLiteral("0001"));
    EXPECT_EQ(v->value(3).toString(), QStringLiteral("MARIA"));
    // The document and order numbers repeat the sale's key.
    EXPECT_EQ(v->value(4).toString(), r.chaves[0]);
    EXPECT_EQ(v->value(5).toString(), r.chaves[0]);
    EXPECT_EQ(v->value(6).toString(), QStringLiteral("/coletor/vendas 01.txt"));
    EXPECT_EQ(v->value(7).toString(), QStringLiteral("05"));
    EXPECT_EQ(v->value(8).toString(), QStringLiteral("01"));
    ASSERT_TRUE(v->next());
    EXPECT_EQ(v->value(2).toString(), QStringLiteral("0002"));
    EXPECT_FALSE(v->next());

    db::sql::Statement e = db::sql::exec(
        this->d, QStringLiteral("SELECT Chave1, Cliente, Produto, Quantidade, Tipo, Preco, ICMS, Lote, Cancelado "
                                "FROM Estoque ORDER BY Chave2"));
    const struct {
        // Index into r.chaves, which also picks the client: 0 is the sale to 0001, 1 the sale to
        // 0002. Quantities are the file's with the sign turned, since a sale takes goods out:
        // "000012" is stored as -12.
        int venda;
        const char* produto;
        double quantidade;
        const char* preco;
        double icms;
    } esperado[] = {{0, "P1", -12, "10.5", 18}, {0, "P2", -2.5, "7.25", 17},   // same state: ICMS
                    {1, "P1", -1, "10.5", 12},  {1, "P2", -3, "7.25", 7}};      // MG, "J": ICMS2
    for (const auto& x : esperado) {
        ASSERT_TRUE(e->next());
        EXPECT_EQ(e->value(0).toString(), r.chaves[x.venda]);
        EXPECT_EQ(e->value(1).toString(), x.venda ? QStringLiteral("0002") : QStringLiteral("0001"));
        EXPECT_EQ(e->value(2).toString(), QString::fromLatin1(x.produto));
        EXPECT_DOUBLE_EQ(e->value(3).toDouble(), x.quantidade);
        EXPECT_EQ(e->value(4).toString(), QStringLiteral("Saída2"));
        // Compared as exact money, not as text or double: "10.5" here and the registered "10.50"
        // are the same amount.
        EXPECT_EQ(Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, e->value(5)).toLongLong()),
                  *Currency::parse(QString::fromLatin1(x.preco)));
        EXPECT_DOUBLE_EQ(e->value(6).toDouble(), x.icms);
        EXPECT_TRUE(e->value(7).toString().isEmpty());   // no lot without NF41
        EXPECT_EQ(e->value(8).toString(), QStringLiteral("F"));
    }
    EXPECT_FALSE(e->next());
}

TYPED_TEST(ImportacaoColetor, ConsumidorDeOutroEstadoELoteDoPerfil41)
{
    // The profile is marked outside the fixture, so it is put back right after the import and
    // before the first ASSERT, which could leave the test with 41 still marked.
    perfil::Marcar(41);
    const ResultadoColetor r = this->importar(cabecalhoColetor("0003") + itemColetor("P1", "1") + itemColetor("P2", "1"));
    perfil::Iniciar(0);
    ASSERT_EQ(r.itens, 2);
    db::sql::Statement e = db::sql::exec(this->d, QStringLiteral("SELECT ICMS, Lote FROM Estoque ORDER BY Chave2"));
    ASSERT_TRUE(e->next());
    EXPECT_DOUBLE_EQ(e->value(0).toDouble(), 18);   // "F" of another state: ICMS
    // "LOTE-ARROZ" is the first ten characters of the reference "LOTE-ARROZ-2024-A"; the shorter
    // "FEIJAO" is stored whole.
    EXPECT_EQ(e->value(1).toString(), QStringLiteral("LOTE-ARROZ"));
    ASSERT_TRUE(e->next());
    EXPECT_EQ(e->value(1).toString(), QStringLiteral("FEIJAO"));
}

TYPED_TEST(ImportacaoColetor, LinhaRecusadaNaoGravaNada)
{
    const QString antes = this->contador();
    // Nine lines. The item with no header and the quantity "12a" can be refused from the bytes
    // alone; product "XX", client "0009" and payment "77" need the register. All five must come
    // out in one message.
    const QByteArray arquivo = itemColetor("P1", "1") + cabecalhoColetor("0001") + itemColetor("P1", "2")
        + itemColetor("XX", "1") + itemColetor("P2", "12a") + cabecalhoColetor("0009") + itemColetor("P2", "1")
        + cabecalhoColetor("0002", "01", "77") + itemColetor("P2", "1");
    try {
        this->importar(arquivo);
        // Reached only if nothing was thrown. The try block is used in place of EXPECT_THROW
        // because the message is examined afterwards.
        ADD_FAILURE() << "o arquivo foi aceito";
    } catch (const Erro& e) {
        const QString m = e.mensagem();
        for (const char* t : {"Linha 1: item antes", "Linha 4: produto \"XX\" não cadastrado",
                              "Linha 5: quantidade \"12a\"", "Linha 6: cliente \"0009\" não cadastrado",
                              "Linha 8: recebimento \"77\" não cadastrado"})
            EXPECT_TRUE(m.contains(QString::fromUtf8(t))) << t << "\n" << m.toStdString();
        // The good item on the third line must not be listed among the bad ones.
        EXPECT_FALSE(m.contains(QStringLiteral("Linha 3"))) << m.toStdString();
        EXPECT_LT(m.indexOf(QStringLiteral("Linha 1")), m.indexOf(QStringLiteral("Linha 4")));
    }
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Vendas")), 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque")), 0);
    EXPECT_EQ(this->contador(), antes);
}

TYPED_TEST(ImportacaoColetor, FalhaNoBancoDesfazTudo)
{
    // A key already taken by hand: the second sale fails and the first goes back with it.
    const QString primeira = this->importar(cabecalhoColetor("0001")).chaves.value(0);
    ASSERT_FALSE(primeira.isEmpty());
    // The next import takes the two numbers after the first key, so the taken one is the first
    // plus two: after 0007, the first sale gets 0008 and the second runs into 0009. The zeros keep
    // the width of the counter's own keys, or the texts would differ and nothing would clash.
    const QString ocupada = QString::number(primeira.toLongLong() + 2).rightJustified(primeira.size(), u'0');
    this->inserir(QStringLiteral("Vendas"), {{"Chave", ocupada}, {"Documento", "MANUAL"}});
    // Read after the first import, so the check at the end shows that the failed one gave its
    // numbers back.
    const QString antes = this->contador();
    // db::Error, not Erro: the file itself is good and the refusal comes from the database while
    // rows are being written.
    EXPECT_THROW(this->importar(cabecalhoColetor("0001") + itemColetor("P1", "1") + cabecalhoColetor("0002")
                                + itemColetor("P2", "1")),
                 db::Error);
    // The sale without items from the start of the test and the one entered by hand; the stock
    // stays empty.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Vendas")), 2);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque")), 0);
    EXPECT_EQ(this->contador(), antes);
}

// The freight window (its counter) and the import, in two processes.
TYPED_TEST(ImportacaoColetor, JanelaEImportacaoNuncaDividemUmaChave)
{
    constexpr int kRodadas = 5;
    QProcess filho;
    // The child opens the same database by the type and location passed here. The number of rounds
    // travels the same way, and its presence is what lets the child test run instead of skipping.
    QProcessEnvironment env = coreteste::AmbienteFilho(TypeParam::tipo, this->d.params().location);
    env.insert(QStringLiteral("PRADOMERIS_COLETOR_RODADAS"), QString::number(kRodadas));
    filho.setProcessEnvironment(env);
    filho.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ImportacaoColetorFilho.Importa")});
    ASSERT_TRUE(filho.waitForStarted());
    QSet<QString> minhas;
    for (int i = 0; i < kRodadas * 2; ++i) {
        // Number and row share a transaction, so both commit or neither does. Each turn commits by
        // itself, which lets the child take numbers in between; how much the two overlap is left
        // to timing.
        db::inTransaction(this->d, [&] {
            const QString chave = core::ProximoNumero(this->d, QStringLiteral("Numeracao"), QStringLiteral("Vendas"));
            db::sql::exec(this->d, QStringLiteral("INSERT INTO Vendas (Chave, Documento) VALUES (?, ?)"), {chave, chave});
            minhas.insert(chave);
        });
    }
    ASSERT_TRUE(filho.waitForFinished(240000));
    const QString saida = QString::fromUtf8(filho.readAllStandardOutput());
    EXPECT_EQ(filho.exitCode(), 0) << saida.toStdString() << filho.readAllStandardError().toStdString();
    // The child catches import errors and prints them, so its exit code can be 0 even when a round
    // failed; this line brings such a failure out.
    EXPECT_FALSE(saida.contains(u"ERRO ")) << saida.toStdString();
    QSet<QString> delas;
    for (const QString& l : saida.split(u'\n'))
        if (l.startsWith(u"CHAVE ")) delas.insert(l.mid(6).trimmed());
    // Two sales a round for five rounds make ten keys; a key printed twice would shrink the set.
    EXPECT_EQ(delas.size(), kRodadas * 2);
    // intersect changes the set it is called on, hence the copy.
    EXPECT_TRUE(QSet<QString>(minhas).intersect(delas).isEmpty());
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(DISTINCT Chave) FROM Vendas")), kRodadas * 4);
}

// Only as a child of the test above.
TEST(ImportacaoColetorFilho, Importa)
{
    if (qEnvironmentVariable("PRADOMERIS_COLETOR_RODADAS").isEmpty()) GTEST_SKIP() << "só como processo filho";
    db::Database d(QStringLiteral("ColetorFilho"));
    QString erro;
    ASSERT_TRUE(coreteste::AbrirBancoFilho(d, &erro)) << erro.toStdString();
    // A new process starts with none of the tables the parent declared, so they are declared again
    // before the import uses them.
    core::DeclararTabelas();
    for (coreteste::Declaracao f : {finance::DeclararTabelas, receivables::DeclararTabelas, stock::DeclararTabelas,
                                    sales::DeclararTabelas})
        f();
    const ArquivoColetor a = LerArquivoColetor(cabecalhoColetor("0001") + itemColetor("P1", "1") + cabecalhoColetor("0002")
                                               + itemColetor("P2", "2"));
    const int rodadas = qEnvironmentVariableIntValue("PRADOMERIS_COLETOR_RODADAS");
    for (int i = 0; i < rodadas; ++i) {
        try {
            const ResultadoColetor r = ImportarVendasColetor(d, a, QStringLiteral("filho.txt"), QDate(2024, 3, 5),
                                                             QStringLiteral("FILHO"));
            for (const QString& k : r.chaves) printf("CHAVE %s\n", qPrintable(k));
        } catch (const db::Error& e) {
            printf("ERRO %s\n", qPrintable(e.mensagem()));
        } catch (const Erro& e) {
            printf("ERRO %s\n", qPrintable(e.mensagem()));
        }
        // Output to a pipe is held in a buffer; flushing each round hands its keys to the parent
        // even if a later round brings the process down.
        fflush(stdout);
    }
    d.close();
}

TEST(RotinaColetor, SemArquivoEscolhidoNadaAcontece)
{
    RespostasRoteirizadas respostas;
    exchange::RegistrarImportacaoColetor();
    ASSERT_TRUE(comandos::Registrado(QStringLiteral("ImportarVendasColetor")));
    // An empty path stands for a cancelled dialog: no window comes back and no message is shown.
    exchange::DefinirEscolhaArquivoColetor([] { return QString(); });
    EXPECT_EQ(comandos::CriarJanela(QStringLiteral("ImportarVendasColetor")), nullptr);
    EXPECT_TRUE(respostas.textos().isEmpty());
    // A file that cannot be read says so.
    exchange::DefinirEscolhaArquivoColetor([] { return QStringLiteral("/nao/existe/coletor.txt"); });
    comandos::CriarJanela(QStringLiteral("ImportarVendasColetor"));
    EXPECT_TRUE(respostas.contem(QStringLiteral("Não foi possível abrir o arquivo"))) << respostas.ultimo().toStdString();
    // The chooser and the command are registered outside this test, so both are taken away again
    // for the tests that follow.
    exchange::DefinirEscolhaArquivoColetor({});
    comandos::Remover(QStringLiteral("ImportarVendasColetor"));
}
