// Numbering a freight document for print takes the next number of its
// series, never one another document already holds there (a number typed by
// hand in "Documento", a cancelled document's, the same digits written
// without zeros): one table of what the other documents hold, in both
// series, through both ways the print step numbers, on SQLite and Firebird.
#include "BancoVendas.h"
#include "Reais.h"
#include "platform/db/Transaction.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "sales/FreightPosting.h"

#include <gtest/gtest.h>
#include <iostream>

namespace numeracaoserie {

// Another document of the file: its number, whether it was numbered in
// contingency, whether it is cancelled.
struct Outro {
    // Kept as text and stored exactly as written, because the cases depend on the spelling: "124",
    // "000124" and "0000124" are three different strings with one numeric value.
    const char* documento;
    bool contingencia = false;
    bool cancelado = false;
};

// One row of the table: the state before numbering and what must hold after it. Rows are filled by
// position, so a field added or moved here shifts the values in each row of the test.
struct Caso {
    const char* nome;
    bool contingencia;          // the document being numbered
    QList<Outro> outros;
    bool perguntando = false;   // through EnumerarNF (freight by value, "NF própria ?" Sim)
    // Expected in three places: the value the call returns, Documento in Vendas and Documento in
    // the stock row.
    const char* numero;         // the number it takes
    // Only the counter of the series in use moves, and it ends on the number given, skipped ones
    // included: with 000124 taken, CTE goes from 123 to 125 and NFScan stays 40.
    int cte, nfscan;            // the counters afterwards
};

// Holds one posted document, key 00001, which each case numbers again; outro() adds the documents
// that compete with it for a number.
template <class B>
class NumeracaoSerie : public NosBancos<B> {
protected:
    void SetUp() override
    {
        NosBancos<B>::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so without
        // this check the inserts below would still run.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->exec(QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, CTE, NFScan) VALUES ('TRANSPORTES', 123, 40)"));
        this->exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Prazo01) VALUES ('01', 'A VISTA', 0)"));
        this->exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome) VALUES ('00001', 'DESTINO LTDA')"));
        this->exec(QStringLiteral("INSERT INTO Vendas (Chave, Documento, Cliente, FretePorConta, TpRecebimento, UF, Emissao, "
                                  "ICMS, AdValorem, ValorNF, ER, Impresso, Devolucao) VALUES ('00001', '00001', '00001', "
                                  "'Destinatário', '01', 'T', ?, 12, 0, 0, 'T', 'F', 'F')"),
                   {db::sql::toDb(this->d.backend(), db::FieldType::DateTime, QDateTime(QDate(2026, 12, 1), QTime(0, 0)))});
        sales::LinhaServico s;
        s.produto = QStringLiteral("FRETE");
        s.pCadastro = R("3");
        s.semana = 100;
        // Reading and posting share one transaction. The test later looks for the number in this
        // document's stock row.
        db::inTransaction(this->d, [&] {
            sales::Conhecimento doc = sales::LerConhecimento(this->d, QStringLiteral("00001"));
            sales::LancarConhecimento(this->d, doc, s);
        });
    }
    void outro(int i, const Outro& o)
    {
        // Cancelled is stored as a date, and a document that is not cancelled gets NULL.
        const QVariant cancelado = o.cancelado ? db::sql::toDb(this->d.backend(), db::FieldType::DateTime,
                                                               QDateTime(QDate(2026, 11, 30), QTime(0, 0)))
                                               : QVariant();
        // The text 00124 is also used as the key, which makes the row a document still showing its
        // own key in place of a number. Other rows get keys built from their index, such as A0000
        // and A0001, which cannot be mistaken for a number.
        this->exec(QStringLiteral("INSERT INTO Vendas (Chave, Documento, Cliente, ContigenciaNFe, Cancelado, ER) "
                                  "VALUES (?, ?, '00001', ?, ?, 'T')"),
                   {QString::fromLatin1(o.documento) == u"00124" ? QStringLiteral("00124")
                                                                  : QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0')),
                    QString::fromLatin1(o.documento),
                    o.contingencia ? QStringLiteral("T") : QStringLiteral("F"), cancelado});
    }
};
TYPED_TEST_SUITE(NumeracaoSerie, Bancos);

// Counters: CTE 123 (the next is 000124), NFScan 40 (the next is 000041).
TYPED_TEST(NumeracaoSerie, NumeroDadoNuncaEOQueOutroDocumentoTemNaSerie)
{
    // The rows fix two rules. The same text blocks a number in either series, so 000124 in
    // contingency still pushes the normal series to 000125. The same value spelled differently
    // blocks only within its own series, so 124 in contingency leaves 000124 free. A number typed
    // further ahead, 000125, does not pull the counter forward.
    const QList<Caso> casos = {
        {"nada ocupado", false, {}, false, "000124", 124, 40},
        {"000124 digitado", false, {{"000124"}}, false, "000125", 125, 40},
        {"124 digitado sem zeros", false, {{"124"}}, false, "000125", 125, 40},
        {"0000124 digitado com sete algarismos", false, {{"0000124"}}, false, "000125", 125, 40},
        {"000124 e 000125 digitados", false, {{"000124"}, {"000125"}}, false, "000126", 126, 40},
        {"000124 de um conhecimento cancelado", false, {{"000124", false, true}}, false, "000125", 125, 40},
        {"000125 digitado adiante", false, {{"000125"}}, false, "000124", 124, 40},
        {"00124: a chave de um conhecimento ainda sem número", false, {{"00124"}}, false, "000124", 124, 40},
        {"000124 na contingência (o mesmo texto)", false, {{"000124", true}}, false, "000125", 125, 40},
        {"124 na contingência (outra série)", false, {{"124", true}}, false, "000124", 124, 40},
        {"frete valor, NF própria: 000124 digitado", false, {{"000124"}}, true, "000125", 125, 40},
        {"contingência: nada ocupado", true, {}, false, "000041", 123, 41},
        {"contingência: 000041 digitado", true, {{"000041", true}}, false, "000042", 123, 42},
        {"contingência: 41 digitado", true, {{"41", true}}, false, "000042", 123, 42},
        {"contingência: 41 na série normal", true, {{"41"}}, false, "000041", 123, 41},
        {"contingência: 000041 na série normal (o mesmo texto)", true, {{"000041"}}, false, "000042", 123, 42},
    };
    QStringList tabela;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Removes the previous case's competitors, which also lets the next update do without a
        // WHERE.
        this->exec(QStringLiteral("DELETE FROM Vendas WHERE Chave <> '00001'"));
        this->exec(QStringLiteral("UPDATE Vendas SET Documento = '00001', ContigenciaNFe = ?, Devolucao = ?"),
                   {c.contingencia ? QStringLiteral("T") : QStringLiteral("F"), c.perguntando ? QStringLiteral("T") : QStringLiteral("F")});
        // The previous case moved a counter, so both go back to the start that the expected
        // numbers are worked out from.
        this->exec(QStringLiteral("UPDATE Cad_Empresa SET CTE = 123, NFScan = 40"));
        for (int i = 0; i < c.outros.size(); ++i) this->outro(i, c.outros[i]);
        QString numero;
        if (c.perguntando) {
            RespostasRoteirizadas respostas;
            // The answer is queued before the call, since EnumerarNF asks its question while it
            // runs.
            respostas.responder(ui::Botao::Sim);
            const auto r = sales::EnumerarNF(this->d, QStringLiteral("00001"));
            // An empty result becomes "-", so the case fails on the comparison below instead of
            // dereferencing nothing.
            numero = r ? r->documento : QStringLiteral("-");
        } else {
            numero = sales::NumerarConhecimento(this->d, QStringLiteral("00001")).documento;
        }
        const QString gravado = this->valor(QStringLiteral("SELECT Documento FROM Vendas WHERE Chave = '00001'")).toString();
        const int cte = this->valor(QStringLiteral("SELECT CTE FROM Cad_Empresa")).toInt();
        const int nfscan = this->valor(QStringLiteral("SELECT NFScan FROM Cad_Empresa")).toInt();
        // The three texts are filled in one pass, then each later arg takes the lowest marker
        // left: %4 for CTE, %5 for NFScan.
        tabela << QStringLiteral("%1 | %2 | gravado %3 | CTE %4 | NFScan %5")
                      .arg(QString::fromUtf8(c.nome), numero, gravado)
                      .arg(cte)
                      .arg(nfscan);
        // These checks do not stop the loop, so one failing case still lets the rest run, with its
        // name given by the trace.
        EXPECT_EQ(numero, QString::fromLatin1(c.numero));
        EXPECT_EQ(gravado, QString::fromLatin1(c.numero));
        EXPECT_EQ(cte, c.cte);
        EXPECT_EQ(nfscan, c.nfscan);
        // The stock row and the instalments carry the number given.
        EXPECT_EQ(this->valor(QStringLiteral("SELECT Documento FROM Estoque WHERE Chave1 = '00001'")).toString(),
                  QString::fromLatin1(c.numero));
    }
    if (qEnvironmentVariableIsSet("PRADOMERIS_TABELAS")) std::cout << tabela.join(u'\n').toStdString() << std::endl;
}

}
