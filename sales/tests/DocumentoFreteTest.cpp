// A document's key, its unique number, the search by carried NF-e key and
// the removal of a new document left without movement.
#include "BancoVendas.h"

#include "platform/db/Table.h"
#include "platform/db/Sql.h"
#include "sales/DocumentoFrete.h"

#include <cstdio>
#include <utility>

using namespace sales;

class Documento : public BancoVendas {
protected:
    // Stores a document and its NF-e rows by plain SQL, with the key doubling as the number. It
    // goes round GravarDocumento, so no number check runs and the keys are the caller's to choose.
    // An empty list gives a document that carries no NF-e.
    void nf(const QString& chave, const QString& pedido, const QStringList& notas)
    {
        exec(QStringLiteral("INSERT INTO Vendas (Chave, Documento, Pedido) VALUES (?, ?, ?)"), {chave, chave, pedido});
        for (const QString& n : notas) exec(QStringLiteral("INSERT INTO NFVenda (Chave, NF) VALUES (?, ?)"), {chave, n});
    }
};

TEST_F(Documento, FirstDocumentTakesKeyOneAndItsNumber)
{
    db::Table v(d, QStringLiteral("Vendas"));
    v.Open();
    v.Insert();
    // Documento was left blank, so the document takes its own key as its number.
    ASSERT_TRUE(GravarDocumento(d, v));
    EXPECT_EQ(v.FieldByName(QStringLiteral("Chave")).AsString(), QStringLiteral("00001"));
    EXPECT_EQ(v.FieldByName(QStringLiteral("Documento")).AsString(), QStringLiteral("00001"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Vendas FROM Numeracao")).toString(), QStringLiteral("00001"));

    // A typed number is kept; the next key follows.
    v.Insert();
    v.FieldByName(QStringLiteral("Documento")).SetAsString(QStringLiteral("A-77"));
    ASSERT_TRUE(GravarDocumento(d, v));
    EXPECT_EQ(v.FieldByName(QStringLiteral("Chave")).AsString(), QStringLiteral("00002"));
    EXPECT_EQ(v.FieldByName(QStringLiteral("Documento")).AsString(), QStringLiteral("A-77"));
}

TEST_F(Documento, NumberOfAnotherDocumentIsRefusedAndNothingIsTaken)
{
    db::Table v(d, QStringLiteral("Vendas"));
    v.Open();
    v.Insert();
    v.FieldByName(QStringLiteral("Documento")).SetAsString(QStringLiteral("123"));
    ASSERT_TRUE(GravarDocumento(d, v));
    // The third argument is the key of the document being written. Its own row does not count as a
    // use, so 123 is free for 00001 and taken for 00002.
    EXPECT_FALSE(DocumentoJaUtilizado(d, QStringLiteral("123"), QStringLiteral("00001"), false));   // itself
    EXPECT_TRUE(DocumentoJaUtilizado(d, QStringLiteral("123"), QStringLiteral("00002"), false));

    v.Insert();
    v.FieldByName(QStringLiteral("Documento")).SetAsString(QStringLiteral("123"));
    bool lancou = false;
    try {
        // The callback only records that it ran. A repeated number has to be refused before that
        // point, so lancou must still be false afterwards.
        GravarDocumento(d, v, [&](db::Dataset&) { lancou = true; });
        FAIL() << "aceitou número repetido";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.mensagem(), MensagemDocumentoUtilizado);
    }
    EXPECT_FALSE(lancou);
    // A refusal leaves everything as it was: the row still in insertion with no key, the counter
    // at 00001 and one document stored. That is what lets the clerk correct the number and post
    // the same row.
    EXPECT_EQ(v.state(), db::State::Insert);
    EXPECT_TRUE(v.FieldByName(QStringLiteral("Chave")).AsString().isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT Vendas FROM Numeracao")).toString(), QStringLiteral("00001"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Vendas")).toInt(), 1);
    // Typed again, the same row posts with the next key.
    v.FieldByName(QStringLiteral("Documento")).SetAsString(QStringLiteral("124"));
    ASSERT_TRUE(GravarDocumento(d, v));
    EXPECT_EQ(v.FieldByName(QStringLiteral("Chave")).AsString(), QStringLiteral("00002"));
}

TEST_F(Documento, SearchByCarriedKeyWalksInPedidoOrder)
{
    const QString k1 = QStringLiteral("35230112345678000199550010000012341000012345");
    const QString k2 = QStringLiteral("35230112345678000199550010000056781000056789");
    // Stored out of order on purpose. By Pedido the walk is 00001 (A), 00003 (B), 00002 (C), 00004
    // (D), which is neither key order nor insertion order.
    nf(QStringLiteral("00003"), QStringLiteral("B"), {k2});
    nf(QStringLiteral("00001"), QStringLiteral("A"), {k1});
    nf(QStringLiteral("00002"), QStringLiteral("C"), {k1, k2});
    nf(QStringLiteral("00004"), QStringLiteral("D"), {QStringLiteral("12%_4")});

    // Repeated Enter: each search starts after the current document's Pedido.
    EXPECT_EQ(ProximoPorNF(d, QString(), QStringLiteral("0000123")), QStringLiteral("00001"));
    // B comes next after A, but 00003 carries only k2, so the search passes over it to C.
    EXPECT_EQ(ProximoPorNF(d, QStringLiteral("A"), QStringLiteral("0000123")), QStringLiteral("00002"));
    // The start is exclusive: 00002 at C matches but is not returned again, and D has no such
    // digits.
    EXPECT_EQ(ProximoPorNF(d, QStringLiteral("C"), QStringLiteral("0000123")), std::nullopt);
    EXPECT_EQ(ProximoPorNF(d, QString(), QStringLiteral("0000567")), QStringLiteral("00003"));
    // A whole key is sought directly.
    EXPECT_EQ(ProximoPorNF(d, QStringLiteral("A"), k2), QStringLiteral("00003"));
    // Wildcards typed are plain characters.
    EXPECT_EQ(ProximoPorNF(d, QString(), QStringLiteral("%")), QStringLiteral("00004"));
    // In "12%_4" the 2 is followed by %, so the literal "2_" is nowhere. As a wildcard it would
    // match the "23" in k1.
    EXPECT_EQ(ProximoPorNF(d, QString(), QStringLiteral("2_")), std::nullopt);
    EXPECT_EQ(ProximoPorNF(d, QString(), QStringLiteral("%_")), QStringLiteral("00004"));
    // An empty search finds nothing, rather than matching every document.
    EXPECT_EQ(ProximoPorNF(d, QString(), QString()), std::nullopt);
}

TEST_F(Documento, OnlyADocumentWithoutMovementIsRemoved)
{
    nf(QStringLiteral("00001"), QStringLiteral("A"), {QStringLiteral("1")});
    nf(QStringLiteral("00002"), QStringLiteral("B"), {QStringLiteral("2")});
    nf(QStringLiteral("00003"), QStringLiteral("C"), {});
    // Either kind of movement keeps a document: a stock row pointing at it through Chave1 holds
    // 00002, and a receivable created by 'V' holds 00003, even though that one carries no NF-e.
    exec(QStringLiteral("INSERT INTO Estoque (Chave1, Tipo) VALUES ('00002', 'Saída2')"));
    exec(QStringLiteral("INSERT INTO CAReceber (Chave, Criador) VALUES ('00003', 'V')"));
    EXPECT_TRUE(ExcluirSemMovimento(d, QStringLiteral("00001")));
    EXPECT_FALSE(ExcluirSemMovimento(d, QStringLiteral("00002")));
    EXPECT_FALSE(ExcluirSemMovimento(d, QStringLiteral("00003")));
    // An empty key removes nothing and returns false.
    EXPECT_FALSE(ExcluirSemMovimento(d, QString()));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Vendas")).toInt(), 2);
    // The NF-e rows go with the removed document, while those of a refused one stay.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM NFVenda WHERE Chave = '00001'")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM NFVenda WHERE Chave = '00002'")).toInt(), 1);
}

// A number typed in "Documento" is compared as the number: the same digits
// with other zeros are the same document of the series; a text that is not
// a number as it stands; a document still showing its key as its number
// holds only that text.
template <class B>
class NumeroDigitadoNosBancos : public NosBancos<B> {};
TYPED_TEST_SUITE(NumeroDigitadoNosBancos, Bancos);

TYPED_TEST(NumeroDigitadoNosBancos, ANumberIsTheSameWhateverItsZeros)
{
    // Only the first entry names std::pair; the list's element type is deduced from it and the
    // braced entries convert to it.
    for (const auto& [chave, documento] : {std::pair{"00001", "000124"}, {"00002", "A-77"}, {"00003", "00003"}, {"00004", "7"}})
        this->exec(QStringLiteral("INSERT INTO Vendas (Chave, Documento) VALUES (?, ?)"),
                   {QLatin1String(chave), QLatin1String(documento)});
    struct Caso {
        const char* digitado;
        const char* chave;   // the document being written
        bool usado;
    };
    // Key 00010 belongs to no stored row, so it stands for a new document. "124" and "0124" equal
    // the stored 000124, yet are free for 00001, which owns it. "3" is free because 00003 still
    // shows its key as its number and is matched only as the text "00003". "A-77" is text, so case
    // and zeros count: "a-77" and "A-077" are both free. The leading space in " 124" does not hide
    // the number.
    const Caso casos[] = {
        {"000124", "00010", true}, {"124", "00010", true},   {"0124", "00010", true},  {"000124", "00001", false},
        {"124", "00001", false},   {"125", "00010", false},  {"1240", "00010", false}, {"A-77", "00010", true},
        {"a-77", "00010", false},  {"A-077", "00010", false}, {"3", "00010", false},   {"00003", "00010", true},
        {"007", "00010", true},    {"0000000007", "00010", true}, {" 124", "00010", true},
    };
    for (const Caso& c : casos) {
        const bool r = DocumentoJaUtilizado(this->d, QLatin1String(c.digitado), QLatin1String(c.chave), false);
        // Prints each result with its back-end, so the answers of the two can be compared line by
        // line; the check itself is the EXPECT_EQ, which lets the remaining cases run after a
        // mismatch.
        std::printf("CASO|%s|%s em %s|%s\n", TypeParam::tipo == db::Backend::SQLite ? "SQLite" : "Firebird", c.digitado,
                    c.chave, r ? "usado" : "livre");
        EXPECT_EQ(r, c.usado) << c.digitado << " em " << c.chave;
    }
}
