// The Sicoob 240-column remittance on every back-end: the whole file
// against a hand-written one, the fine and notary variants, a run without
// titles, the file counter, and the accounts refused before anything is
// written.
#include "bankcollection/TabelasCobranca.h"
#include "bankcollection/ExecucaoRemessa.h"
#include "bankcollection/tests/FixturaCobranca.h"
#include "core/testsupport/BancoAplicacao.h"
#include "platform/testsupport/DadosTeste.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace remessa;

namespace {

// Reads a remittance back as records. Latin-1 turns each byte into one character, so the offsets
// given to mid() are byte offsets in the record. The piece after the final CRLF is empty and is
// dropped, so the list size equals the number of records. A file that can't be opened gives an
// empty list.
QStringList linhasSicoob(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList l = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}

}

// Runs on one back-end B. The base class depends on B, so its members must be reached through
// this->, or the compiler does not look them up there.
template <class B>
class RemessaSicoobBanco : public coreteste::BancoAplicacao<B> {
protected:
    RemessaSicoobBanco() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas, bankcollection::DeclararTabelas}) {}

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that function, so it
        // has to be tested here before the inserts below use the database.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        ASSERT_TRUE(saida.isValid());
        this->inserir(QStringLiteral("Cad_Empresa"),
                      {{"RazaoSocial", QStringLiteral("Transportadora Exemplo Ltda")}, {"CGC", QStringLiteral("98.765.432/0001-10")},
                       {"PercentualMulta", 2.0}});
        // The account both tests start from. They rewrite its columns with plain UPDATEs, some
        // without a WHERE, which is enough while this is the one row in Operacoes.
        this->inserir(QStringLiteral("Operacoes"),
                      {{"Operacao", QStringLiteral("08")}, {"Descricao", QStringLiteral("Sicoob")},
                       {"Agencia", QStringLiteral("3069")}, {"DGAgencia", QStringLiteral("2")},
                       {"CC", QStringLiteral("12345")}, {"DGCC", QStringLiteral("6")}, {"Carteira", QStringLiteral("1")},
                       {"Cartorio", QStringLiteral("T")}, {"DiasProtesto", 5}});
        this->inserir(QStringLiteral("Cad_Faturadores"), {{"Faturador", QStringLiteral("BO")}, {"Descricao", QStringLiteral("Boleto")}});
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", QStringLiteral("00001")}, {"Nome", QStringLiteral("Açougue São João")},
                       {"CGC", QStringLiteral("12.345.678/0001-90")}, {"Taxa", 2.0},
                       {"Banco2", QStringLiteral("Rua Ébano, 10")}, {"RefPessoal1", QStringLiteral("Centro")},
                       {"CC2", QStringLiteral("12245-000")}, {"RefPessoal2", QStringLiteral("São Paulo")},
                       {"AG2", QStringLiteral("sp")}});
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", QStringLiteral("00002")}, {"Nome", QStringLiteral("Maria da Conceição")},
                       {"Tipo", QStringLiteral("F")}, {"CGC", QStringLiteral("123.456.789-09")}, {"Taxa", 1.0},
                       {"Banco2", QStringLiteral("Av. Brasil, 200")}, {"RefPessoal1", QStringLiteral("Jardim")},
                       {"CC2", QStringLiteral("13010-000")}, {"RefPessoal2", QStringLiteral("Campinas")},
                       {"AG2", QStringLiteral("SP")}});
        // The two titles differ on purpose: one has no NossoNumero, the other brings its own.
        // Their amounts, 1234.56 and 0.29, add up to the 123485 cents expected in the batch
        // trailer. As a double, 0.29 times 100 falls just below 29, so cutting instead of rounding
        // would show up as 28.
        titulo("nf-12345678ab", "00001", 123456, QDate(2027, 1, 10), {});
        titulo("777", "00002", 29, QDate(2027, 1, 15), {{"NossoNumero", QStringLiteral("0000123-4")}});
    }

    // Inserts one open title of account 08. The amount comes in cents and is stored as a decimal
    // in both value columns. The issue date is fixed at 1 December 2026, which is what the date
    // limit of executar() selects on. Columns in extra are added after the common ones.
    void titulo(const char* doc, const char* cliente, qint64 centavos, QDate venc, QVariantMap extra)
    {
        bancoteste::Valores v{{"Chave", QStringLiteral("000100")}, {"Documento", QString::fromLatin1(doc)},
                              {"Cliente", QString::fromLatin1(cliente)}, {"Emissao", QDate(2026, 12, 1)},
                              {"Vencimento", venc}, {"Valor", double(centavos) / 100}, {"Valor2", double(centavos) / 100},
                              {"Portador", QStringLiteral("08")}, {"Tipo", QStringLiteral("BO")}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it) v.insert(it.key(), it.value());
        this->inserir(QStringLiteral("CAReceber"), v);
    }

    // Runs the whole remittance as of 14 December 2026, 09:30:15. Date and time are fixed because
    // the result is compared byte by byte with a stored file. The default limit of 10 December
    // takes in the titles issued on the 1st; a limit of 30 November leaves them all out.
    ResultadoRemessa executar(QDate limite = QDate(2026, 12, 10))
    {
        ParametrosRemessa p;
        p.Operacao = QStringLiteral("08");
        p.Carteira = QStringLiteral("1");
        p.Layout = QStringLiteral("CNAB240");
        p.DataLimite = limite;
        OpcoesRemessa o;
        o.hoje = QDate(2026, 12, 14);
        o.agora = QTime(9, 30, 15);
        o.pasta = saida.path();
        return ExecutarRemessaReceber(this->d, p, receivables::VisaoCobranca(), o);
    }

    // Returned as text so that a counter never written, which reads as empty, can be told from a
    // number.
    QString sequencial() { return this->valor(QStringLiteral("SELECT SequencialSicoob FROM Numeracao")).toString(); }
    // Counts the titles stamped with the date executar() passes as today, which is how a
    // successful run marks what it sent.
    qlonglong carimbados() { return this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Cobranca = ?"), {QDate(2026, 12, 14)}); }

    QTemporaryDir saida;
};

TYPED_TEST_SUITE(RemessaSicoobBanco, bancoteste::Todos);

// Three successful runs on the same database, in an order that matters: the counter goes 1, 2, 3,
// and the later expectations contain the number reached so far.
TYPED_TEST(RemessaSicoobBanco, ArquivoByteAByteEVariantes)
{
    const ResultadoRemessa r = this->executar();
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    QFile f(r.arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray obtido = f.readAll();
    // Compared as raw bytes, without decoding, so line ends and accented letters count as well as
    // the fields.
    const QByteArray esperado = dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/remessa/sicoob_cnab240.rem"));
    EXPECT_EQ(obtido, esperado) << fixturacobranca::Diferenca(obtido, esperado);
    EXPECT_EQ(this->sequencial(), u"1");
    EXPECT_EQ(this->carimbados(), 2);

    // No fine: two records a title; notary "F".
    this->exec(QStringLiteral("UPDATE Cad_Empresa SET PercentualMulta = 0"));
    this->exec(QStringLiteral("UPDATE Operacoes SET Cartorio = 'F' WHERE Operacao = '08'"));
    // The titles are already stamped by the first run and are still sent again: eight records are
    // two headers, two records for each of two titles, and two trailers.
    const ResultadoRemessa r2 = this->executar();
    ASSERT_TRUE(r2.ok) << r2.mensagem.toStdString();
    const QStringList l = linhasSicoob(r2.arquivo);
    ASSERT_EQ(l.size(), 8);
    // Second run, so both the file header and the batch header carry 2, with six digits in the
    // first and eight in the second.
    EXPECT_EQ(l[0].mid(157, 6), u"000002");
    EXPECT_EQ(l[1].mid(183, 8), u"00000002");
    // The sequence number runs on through the batch, 1 to 4, and does not restart with the second
    // title. The letter after it is the segment.
    EXPECT_EQ(l[2].mid(8, 6), u"00001P");
    // Protest code 3 followed by two digits of days. The days are 00 although the account still
    // holds 5, because the notary flag is now F.
    EXPECT_EQ(l[2].mid(220, 3), u"300");
    EXPECT_EQ(l[3].mid(8, 6), u"00002Q");
    EXPECT_EQ(l[4].mid(8, 6), u"00003P");
    EXPECT_EQ(l[5].mid(8, 6), u"00004Q");
    // Batch trailer: 000006 records, counting the batch header and this trailer; 000004, with four
    // P and Q records above; then 17 digits of total in cents, 123456 + 29 = 123485.
    EXPECT_EQ(l[6].mid(17, 29), u"00000600000400000000000123485");
    // The file trailer counts every record of the file, itself included.
    EXPECT_EQ(l[7].mid(23, 6), u"000008");

    // A run without titles: the headers and the trailers, and the counter
    // still advances.
    const ResultadoRemessa r3 = this->executar(QDate(2026, 11, 30));
    ASSERT_TRUE(r3.ok) << r3.mensagem.toStdString();
    const QStringList v = linhasSicoob(r3.arquivo);
    ASSERT_EQ(v.size(), 4);
    // With no titles the batch still counts its own header and trailer, hence 2, and the other
    // count and the total are zero.
    EXPECT_EQ(v[2].mid(17, 29), u"00000200000000000000000000000");
    EXPECT_EQ(v[3].mid(23, 6), u"000004");
    EXPECT_EQ(this->sequencial(), u"3");
}

TYPED_TEST(RemessaSicoobBanco, ContaQueNaoCabeNadaGravaNemAvanca)
{
    // Each row breaks one value, names a piece of the message expected, and puts the value back,
    // so that the next row fails for its own reason alone. The protest days 120 are refused
    // because the field has two digits.
    const struct { const char* nome; const char* muda; const char* desfaz; const char* trecho; } casos[] = {
        {"agência sem dígito", "UPDATE Operacoes SET DGAgencia = NULL", "UPDATE Operacoes SET DGAgencia = '2'", "Dígito da agência"},
        {"agência com letras", "UPDATE Operacoes SET Agencia = '30A9'", "UPDATE Operacoes SET Agencia = '3069'", "Agência e dígito"},
        {"empresa sem CNPJ", "UPDATE Cad_Empresa SET CGC = 'isento'", "UPDATE Cad_Empresa SET CGC = '98.765.432/0001-10'", "CNPJ da empresa"},
        {"dias de protesto largos", "UPDATE Operacoes SET DiasProtesto = '120'", "UPDATE Operacoes SET DiasProtesto = '5'", "Dias de protesto"},
    };
    // The checks in the loop are EXPECT and not ASSERT, so the undo statement at the end runs even
    // after a failed check and the remaining rows still start from a good account.
    for (const auto& caso : casos) {
        this->exec(QString::fromUtf8(caso.muda));
        const ResultadoRemessa r = this->executar();
        EXPECT_FALSE(r.ok) << caso.nome;
        EXPECT_TRUE(r.mensagem.contains(QString::fromUtf8(caso.trecho))) << caso.nome << ": " << r.mensagem.toStdString();
        // The folder must be completely empty, which holds only while no successful run comes
        // earlier in this test. The accepted case therefore stays last.
        EXPECT_EQ(QDir(this->saida.path()).entryList(QDir::Files), QStringList()) << caso.nome;
        EXPECT_EQ(this->carimbados(), 0) << caso.nome;
        EXPECT_TRUE(this->sequencial().isEmpty() || this->sequencial() == u"0") << caso.nome << ": " << this->sequencial().toStdString();
        this->exec(QString::fromUtf8(caso.desfaz));
    }
    // An empty account digit is accepted: the account holds the whole code.
    this->exec(QStringLiteral("UPDATE Operacoes SET CC = '123456', DGCC = NULL"));
    const ResultadoRemessa r = this->executar();
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    // Account and digit are read as one stretch of 13 characters. 123456 is padded with zeros on
    // the left, so its last figure lands where a separate digit would stand.
    EXPECT_EQ(linhasSicoob(r.arquivo)[0].mid(58, 13), u"0000000123456");
}

// Files of other systems for the same banks pass the check our files pass
// (they end records with LF only).
TEST(RemessaConferenciaSantanderSicoob, ArquivosDeOutrosSistemasPassam)
{
    const struct { const char* banco; const char* arquivo; } casos[] = {
        {"SANTANDER", "remessa-santander-cnab400.rem"},
        {"SANTANDER", "RemessaSantander400Valido.rem"},
        {"SICOOB", "remessa-bancoob-cnab240.rem"},
    };
    for (const auto& caso : casos) {
        ContextoRemessa c;
        std::unique_ptr<EscritorRemessa> e = EscritorPara(ReconhecerBanco(QString::fromLatin1(caso.banco)), {}, JanelaCobranca::Receber);
        // EscritorPara can return null, so this must stop the test before the writer is used.
        ASSERT_TRUE(e) << caso.banco;
        const QByteArray bytes = dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/remessa/") + QString::fromLatin1(caso.arquivo));
        EXPECT_EQ(ValidarArquivo(bytes, e->Regra(c), true), QStringList()) << caso.arquivo;
    }
}
