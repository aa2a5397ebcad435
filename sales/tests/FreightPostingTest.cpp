// Posting, numbering, cancellation and its reversal of a freight document,
// with the rows each writes, and all-or-nothing when one fails midway, on
// SQLite and Firebird.
#include "platform/db/EscritaDeOutraVersao.h"
#include "Reais.h"
#include "BancoVendas.h"
#include "core/Comandos.h"
#include "core/Numeracao.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/db/Referencias.h"
#include "platform/db/Transaction.h"
#include "platform/db/Table.h"
#include "sales/DocumentoFrete.h"
#include "sales/FreightPosting.h"
#include "sales/URel_TotalVendasAnalitico.h"

#include <QSet>
#include <QSqlRecord>

#include <QTime>
#include <gtest/gtest.h>

namespace {

// Posts freight document 00001 through the sales rules and checks the rows left in Vendas,
// Estoque, CAReceber, Cad_Empresa and LogSeguranca. SetUp stores the document, its two NF-e and a
// service line; lancar runs the rule and writes the amounts back in one transaction; retrato takes
// a snapshot of those tables, so a refusal or failure can be compared row by row. Cancelling and
// reversing work on the rows a posting leaves, while a document without such rows is deleted. A
// second fixture goes through the window's dataset, where keys come from a counter shared by two
// workstations.
template <class B>
class Lancamento : public NosBancos<B> {
protected:
    void SetUp() override
    {
        NosBancos<B>::SetUp();
        // GoogleTest does not stop a derived SetUp when the base one skips or fails, so the
        // inserts below need this return.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        // Both counters hold the last number used: the next ordinary number is 000123, and the
        // next one in contingency 000041.
        this->exec(QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, CTE, NFScan) VALUES ('TRANSPORTES', 122, 40)"));
        this->exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Prazo01, Prazo02, Prazo03) "
                                 "VALUES ('01', 'BOLETO 30/60/90', 30, 60, 90)"));
        // Ten terms give titles ending in "P10/10", two characters more than "P1/3" and its like.
        // The failure tests rely on that longer ending to make a title overflow.
        this->exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Prazo01, Prazo02, Prazo03, Prazo04, "
                                 "Prazo05, Prazo06, Prazo07, Prazo08, Prazo09, Prazo10) "
                                 "VALUES ('10', 'DEZ VEZES', 10, 20, 30, 40, 50, 60, 70, 80, 90, 100)"));
        this->exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, Portador) VALUES ('00001', 'DESTINO LTDA', '01')"));
        // Sender and recipient have different bearers, so the Portador on an instalment tells
        // which of the two was charged.
        this->exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, Portador) VALUES ('00002', 'ORIGEM SA', '02')"));
        // Freight by weight: 2 NF-e of 100 kg and 50 kg, 3.00 per kg, components 20.00, ad valorem 1 % at 12 %.
        this->exec(QStringLiteral(
                      "INSERT INTO Vendas (Chave, Documento, Cliente, Remetente, FretePorConta, TpRecebimento, UF, "
                      "Emissao, ICMS, AdValorem, SecCat, Despacho, Pedagio, Ademe, Awb, Outros, ValorNF, ComissVendedor, "
                      "Vendedor, ER, Impresso, Devolucao) VALUES ('00001', '00001', '00001', '00002', 'Remetente', '01', "
                      "'T', ?, 12, 1, 5, 5, 5, 0, 0, 5, 0, 3, '00003', 'T', 'F', 'F')"),
                  {db::sql::toDb(this->d.backend(), db::FieldType::DateTime, QDateTime(QDate(2026, 12, 1), QTime(0, 0)))});
        // The two NF-e add up to 150 kg and 2000.00. These sums replace the document's typed
        // ValorNF of 0 and, when freight goes by weight, the weight on the service line.
        nf(QStringLiteral("35261111111111111111550010000000011000000011"), 100, "1500");
        nf(QStringLiteral("35261111111111111111550010000000021000000022"), 50, "500");
        servico.produto = QStringLiteral("FRETE");
        servico.unidade = 3;
        servico.pCadastro = R("3");
        // semana carries the weight. This 1 gives way to the 150 kg of the NF-e when the
        // document's UF is 'T', and stays as typed when it is priced otherwise.
        servico.semana = 1;
    }
    void nf(const QString& chave, double peso, const char* valor)
    {
        this->exec(QStringLiteral("INSERT INTO NFVenda (Chave, NF, Peso, Valor) VALUES ('00001', ?, ?, ?)"),
                  {chave, peso, R(valor).toDouble()});
    }
    // Posts document 00001 as the window does: the rule, then its row.
    sales::ResultadoLancamento lancar(const std::optional<sales::LinhaServico>& s)
    {
        sales::ResultadoLancamento r;
        // One transaction covers the rule and the update of the document, so an exception from
        // either takes back the stock row and the instalments as well.
        db::inTransaction(this->d, [&] {
            sales::Conhecimento doc = sales::LerConhecimento(this->d, QStringLiteral("00001"));
            r = sales::LancarConhecimento(this->d, doc, s);
            // The rule leaves its results in doc, and the caller has to store them. Without this
            // update the reports and a later posting would read the amounts from before.
            db::sql::exec(this->d,
                          QStringLiteral("UPDATE Vendas SET ValorNF = ?, Pedido = ?, FretePeso = ?, FreteValor = ?, "
                                         "ICMSubstValor = ? WHERE Chave = '00001'"),
                          {doc.valorNF.toDouble(), doc.pedido, doc.fretePeso.toDouble(), doc.freteValor.toDouble(),
                           doc.icmSubstValor.toDouble()});
        });
        return r;
    }
    Currency dinheiro(const QString& sql)
    {
        // fromDb brings the stored form of either backend to the raw integer that fromRaw takes,
        // so amounts are compared exactly and not through a double.
        return Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, this->valor(sql)).toLongLong());
    }
    QStringList titulos()
    {
        // Gives one string per instalment, such as "00001P1/3 163.33 F": title, amount to two
        // places, cancelled flag. Sorting by Chave2 keeps the order of creation, where sorting by
        // title would put P10 before P2.
        QStringList r;
        db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT Documento, Valor, Cancelado FROM CAReceber "
                                                                     "ORDER BY Chave2"));
        while (st->next())
            r << QStringLiteral("%1 %2 %3").arg(st->value(0).toString(), QString::number(st->value(1).toDouble(), 'f', 2),
                                                 st->value(2).toString());
        return r;
    }
    QStringList titulosDe(const QString& chave)
    {
        // Takes the titles of a single document, for tests that hold several documents at once,
        // where titulos would mix them.
        QStringList r;
        db::sql::Statement st = db::sql::exec(
            this->d, QStringLiteral("SELECT Documento FROM CAReceber WHERE Chave = ? ORDER BY Chave2"), {chave});
        while (st->next()) r << st->value(0).toString();
        return r;
    }
    // Every row the rules write, to compare before and after a failure.
    QStringList retrato()
    {
        // Chave2 is part of the snapshot, so instalments deleted and rebuilt with equal amounts
        // still count as a change. The company's counters are in it too, which shows whether a
        // failed numbering spent a number.
        return RetratoDasLinhas(
            this->d,
            {"SELECT Chave2, Documento, Valor, Cancelado, Responsavel, Vencimento FROM CAReceber ORDER BY Chave2",
             "SELECT Chave2, Tipo, Documento, Preco, Semana, Cancelado, Historico, Data FROM Estoque ORDER BY Chave2",
             "SELECT Documento, ValorNF, Pedido, FretePeso, ICMSubstValor, Cancelado FROM Vendas ORDER BY Chave",
             "SELECT CTE, NFScan FROM Cad_Empresa", "SELECT COUNT(*) FROM LogSeguranca"});
    }
    sales::LinhaServico servico;
};
TYPED_TEST_SUITE(Lancamento, Bancos);

TYPED_TEST(Lancamento, PrimeiroLancamentoCriaLinhaDeEstoqueEParcelas)
{
    // Passing the service line makes this a first posting. Later calls with nullopt post again
    // from the line already stored in Estoque.
    const sales::ResultadoLancamento r = this->lancar(this->servico);
    EXPECT_TRUE(r.avisos.isEmpty()) << r.avisos.join(u' ').toStdString();
    EXPECT_EQ(r.parcelas, 3);
    // Weight of the NF-e (150 kg) x 3.00 = 450; components 20; ad valorem 1 % of 2000 = 20.
    EXPECT_EQ(r.base, R("490"));

    db::sql::Statement st = db::sql::exec(
        this->d, QStringLiteral("SELECT Tipo, Quantidade, Faturado, ER, Hora, Historico, Documento, Responsavel, Cliente, "
                                "Vendedor, Semana, Preco, PP, ICMS, Produto, Unidade, PCadastro, Cancelado, Chave1 "
                                "FROM Estoque"));
    ASSERT_TRUE(st->next());
    // The freight leaves as one unit of a service, hence a quantity of -1 with the whole total as
    // its price.
    EXPECT_EQ(st->value(0).toString(), u"Saída2");
    EXPECT_EQ(st->value(1).toDouble(), -1.0);
    EXPECT_EQ(st->value(2).toString(), u"1");
    EXPECT_EQ(st->value(3).toString(), u"T");
    EXPECT_NEAR(st->value(4).toDouble(), QTime::currentTime().hour(), 1.0);
    EXPECT_EQ(st->value(5).toString(), u"DESTINO LTDA");   // the recipient's name
    EXPECT_EQ(st->value(6).toString(), u"00001");
    EXPECT_EQ(st->value(7).toString(), u"MARIA");
    EXPECT_EQ(st->value(8).toString(), u"00001");
    EXPECT_EQ(st->value(9).toString(), u"00003");
    EXPECT_EQ(st->value(10).toDouble(), 150.0);            // the NF-e weights replace the typed one
    EXPECT_EQ(st->value(11).toDouble(), 490.0);            // the stock row follows the total
    EXPECT_EQ(st->value(12).toDouble(), 490.0);
    EXPECT_EQ(st->value(13).toDouble(), 12.0);
    EXPECT_EQ(st->value(14).toString(), u"FRETE");
    EXPECT_EQ(st->value(15).toDouble(), 3.0);
    EXPECT_EQ(st->value(16).toDouble(), 3.0);
    EXPECT_EQ(st->value(17).toString(), u"F");
    EXPECT_EQ(st->value(18).toString(), u"00001");
    // A posting writes a single stock row, however many NF-e the document has.
    EXPECT_FALSE(st->next());
    st->finish();

    EXPECT_EQ(this->dinheiro(QStringLiteral("SELECT ValorNF FROM Vendas")), R("2000"));
    // The NF-e keys are joined with " / " in the order they were entered.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Pedido FROM Vendas")).toString(),
              u"35261111111111111111550010000000011000000011 / 35261111111111111111550010000000021000000022");
    EXPECT_EQ(this->valor(QStringLiteral("SELECT FretePeso FROM Vendas")).toDouble(), 450.0);
    // 12 % of the base of 490 is 58.80.
    EXPECT_EQ(this->dinheiro(QStringLiteral("SELECT ICMSubstValor FROM Vendas")), R("58.80"));
    // 490 / 3 is 163.333..., so the first two instalments are cut to 163.33 and the last one takes
    // what is left: 490 - 326.66 = 163.34. The sum has to equal the total to the cent.
    EXPECT_EQ(this->titulos(), (QStringList{"00001P1/3 163.33 F", "00001P2/3 163.33 F", "00001P3/3 163.34 F"}));
    // The sender pays (FretePorConta "Remetente"), with his bearer.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Cliente = '00002' AND Portador = '02'")), 3);
}

// The stored subtotal keeps every place; the ICMS stored is the amount of
// tax, to the cent, as the document shows it.
TYPED_TEST(Lancamento, SubtotalSemArredondarEICMSAoCentavo)
{
    // Four decimal places make the subtotal end in a third place, so rounding it too early would
    // show.
    this->servico.pCadastro = R("3.3333");
    this->lancar(this->servico);
    // 150 kg x 3.3333 = 499.995; Base 499.995 + 20 + 20 = 539.995; ICMS 12 % = 64.7994 -> 64.80.
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT FretePeso FROM Vendas")).toDouble(), 499.995);
    EXPECT_EQ(this->dinheiro(QStringLiteral("SELECT ICMSubstValor FROM Vendas")), R("64.80"));
}

TYPED_TEST(Lancamento, FreteValorContaUmaVez)
{
    // UF 'SP' takes the document off pricing by weight, and the zeroed components leave the
    // freight alone in the total. FretePeso already holds the same 250 as the service line: adding
    // both would give 500.
    this->exec(QStringLiteral("UPDATE Vendas SET UF = 'SP', AdValorem = 0, SecCat = 0, Despacho = 0, Pedagio = 0, "
                             "Outros = 0, FretePeso = 250"));
    this->servico.cCadastro = R("250");
    const sales::ResultadoLancamento r = this->lancar(this->servico);
    EXPECT_EQ(r.base, R("250"));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT FretePeso FROM Vendas")).toDouble(), 250.0);   // its subtotal
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Semana FROM Estoque")).toDouble(), 1.0);   // not by weight: kept
    // 250 / 3 is 83.333..., and the last instalment again takes the extra cent.
    EXPECT_EQ(this->titulos(), (QStringList{"00001P1/3 83.33 F", "00001P2/3 83.33 F", "00001P3/3 83.34 F"}));
    // A second posting gives the same total.
    EXPECT_EQ(this->lancar(std::nullopt).base, R("250"));
}

// Each way of pricing stores its freight in the document, where "Total de
// vendas" (and the manifest) read it: the same amount the total counts.
TYPED_TEST(Lancamento, CadaModoGuardaOFreteQueORelatorioLe)
{
    // In each case the base is the freight plus 20 of components plus 20 of ad valorem, and the
    // report's figure is the base without the ad valorem: 450 gives 490 and 470. With no freight,
    // the two extras alone make 40 and 20.
    const struct {
        const char* modo;
        const char* uf;
        const char* fValor;
        double fretePeso;
        const char* base;        // with the ad valorem of 1 % on 2,000.00
        const char* relatorio;   // stored freight and components (20.00)
    } casos[] = {
        {"F. Peso", "T", "0", 450, "490", "470"},
        {"F. Valor", "SP", "500", 500, "540", "520"},
        {"nenhum", "SP", "0", 0, "40", "20"},
    };
    for (const auto& c : casos) {
        // The cases share one document. Clearing FretePeso keeps the freight of the case before
        // from passing as the result of this one.
        this->exec(QStringLiteral("UPDATE Vendas SET UF = ?, FretePeso = NULL"), {QLatin1String(c.uf)});
        this->servico.cCadastro = R(c.fValor);
        EXPECT_EQ(this->lancar(this->servico).base, R(c.base)) << c.modo;
        EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT FretePeso FROM Vendas")).toDouble(), c.fretePeso) << c.modo;
        // Posted again from what is stored: the same total.
        EXPECT_EQ(sales::GravarLancamento(this->d, QStringLiteral("00001")).base, R(c.base)) << c.modo;
        // December covers the document's issue date of 1 December, so the report must find exactly
        // this one.
        report::MemoryDataSource f = sales::totalvendas::Ler(this->d, QDate(2026, 12, 1), QDate(2026, 12, 31));
        ASSERT_EQ(f.rowCount(), 1) << c.modo;
        f.first();
        EXPECT_EQ(f.value(QStringLiteral("TotalFrete")).value<Currency>(), R(c.relatorio)) << c.modo;
    }
}

// A posting replaces the instalments; once one of them is settled, the
// document's amounts no longer move: a change that would rebuild them is
// refused naming the título, and a posting that leaves them as they stand
// keeps them without a word.
TYPED_TEST(Lancamento, NovoLancamentoTrocaAsParcelasEComUmaBaixadaOValorNaoMuda)
{
    this->lancar(this->servico);
    const qlonglong primeira = this->contar(QStringLiteral("SELECT MAX(Chave2) FROM CAReceber"));
    this->lancar(std::nullopt);
    // The smallest new key is above the largest old one, which proves that all the instalments
    // were replaced and not updated in place. The stock row, by contrast, must not multiply.
    EXPECT_GT(this->contar(QStringLiteral("SELECT MIN(Chave2) FROM CAReceber")), primeira);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque")), 1);

    this->exec(QStringLiteral("UPDATE CAReceber SET Recebimento = ? WHERE Documento = '00001P1/3'"),
               {db::sql::toDb(this->d.backend(), db::FieldType::Date, QDate(2026, 12, 20))});
    // Taken after the settlement, so the comparison below measures the refused posting alone.
    const QStringList antes = this->retrato();
    const QStringList titulos = this->titulos();
    sales::Conhecimento doc = sales::LerConhecimento(this->d, QStringLiteral("00001"));
    // Works out the total from the stored rows without posting, as the figure the accepted posting
    // further down must repeat.
    const Currency base = sales::CalcularFrete(sales::EntradaDe(doc, sales::LerLinhaServico(this->d, doc.chave))).base;
    // Outros goes from 5 to 105, which raises the total by 100 and would force the instalments to
    // be rebuilt.
    doc.outros = R("105");   // as the window posts an edited document
    try {
        // Called here without lancar's transaction around it: the equal snapshot after the refusal
        // shows that the rule itself leaves nothing behind.
        sales::LancarConhecimento(this->d, doc);
        ADD_FAILURE() << "lançado";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Os valores do conhecimento não podem ser alterados: o título 00001P1/3 "
                                               "foi baixado em 20/12/2026."));
    }
    EXPECT_EQ(this->retrato(), antes);

    const sales::ResultadoLancamento r = this->lancar(std::nullopt);
    EXPECT_EQ(r.avisos, QStringList());
    // -1 means that the instalments were left as they stood, unlike 0, which means that none were
    // made.
    EXPECT_EQ(r.parcelas, -1);
    EXPECT_EQ(r.base, base);
    EXPECT_EQ(this->titulos(), titulos);
}

TYPED_TEST(Lancamento, FormaNaoCadastradaDeixaSemParcelasComAviso)
{
    // 'ZZ' is not among the payment methods, so there are no terms to split the total by. The
    // posting goes on with a warning instead of an exception.
    this->exec(QStringLiteral("UPDATE Vendas SET TpRecebimento = 'ZZ'"));
    const sales::ResultadoLancamento r = this->lancar(this->servico);
    EXPECT_EQ(r.parcelas, 0);
    // Has to stop the test if it fails, because the next line reads the first warning.
    ASSERT_EQ(r.avisos.size(), 1);
    EXPECT_TRUE(r.avisos[0].contains(u"ZZ"));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber")), 0);
    // The missing instalments do not hold back the stock row.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque")), 1);
}

// The service of the stock row is a row of the products register: one that
// is not is refused as a typed one is, and nothing of the posting stays.
TYPED_TEST(Lancamento, ServicoForaDoCadastroNaoELancado)
{
    const QStringList antes = this->retrato();
    this->servico.produto = QStringLiteral("ZZ");
    try {
        // The unknown product is caught as db::CodigoInexistente, a type of its own, and its
        // message names the field and the register. Any other exception would end the test as a
        // failure.
        this->lancar(this->servico);
        ADD_FAILURE() << "lançado";
    } catch (const db::CodigoInexistente& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("O código \"ZZ\" informado em Produto não existe no cadastro Produtos."));
    }
    EXPECT_EQ(this->retrato(), antes);
}

TYPED_TEST(Lancamento, PrecoNegativoSemDireitoVaiAZero)
{
    {
        // A row an older version stored: the posting is what must refuse it.
        db::sql::EscritaDeOutraVersao comoOutraVersao;
        // The block ends the guard before the posting runs, so the posting meets the negative
        // value under the ordinary rules. With no freight by weight the total is 15 - 1000 + 20 =
        // -965.
        this->exec(QStringLiteral("UPDATE Vendas SET Outros = -1000, UF = 'SP'"));
    }
    // semDireito lists the rights the user lacks. Without "CAR" a negative price is stored as zero
    // and the user is told why.
    this->semDireito << QStringLiteral("CAR");
    const sales::ResultadoLancamento r = this->lancar(this->servico);
    EXPECT_TRUE(r.avisos.contains(sales::MensagemSemPermissaoPreco));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Preco FROM Estoque")).toDouble(), 0.0);
}

TYPED_TEST(Lancamento, FalhaNoMeioNaoDeixaNada)
{
    this->lancar(this->servico);
    const QStringList antes = this->retrato();
    // A number too long for the titles makes the rebuild fail after the
    // stock row was written and the old instalments deleted.
    this->exec(QStringLiteral("UPDATE Vendas SET Documento = 'ABCDEFGHIJ', TpRecebimento = '10', Outros = 50"));
    // The edit above is stored for good and is not part of the failed posting, so the state to
    // return to is the one after it.
    const QStringList comNumero = this->retrato();
    // The tenth title would be "ABCDEFGHIJP10/10", 16 characters.
    EXPECT_THROW(sales::GravarLancamento(this->d, QStringLiteral("00001")), db::Error);
    EXPECT_EQ(this->retrato(), comNumero);
    // Confirms that the snapshot does notice a changed document. Otherwise the equality above
    // would prove little.
    EXPECT_NE(antes, comNumero);
}

TYPED_TEST(Lancamento, NumeracaoRenomeiaEstoqueEParcelas)
{
    // Ten instalments of 490 / 10 = 49.00 each, enough to tell the settled one from those that are
    // renamed.
    this->exec(QStringLiteral("UPDATE Vendas SET TpRecebimento = '10'"));
    this->lancar(this->servico);
    // A settled instalment is not rebuilt, nor renamed: it keeps the number it was paid under.
    this->exec(QStringLiteral("UPDATE CAReceber SET Recebimento = Vencimento WHERE Documento = '00001P1/10'"));
    // Numbering takes the CTE counter plus one, pads it to six digits and carries the new number
    // to the stock row and the open instalments.
    const sales::ResultadoNumeracao r = sales::NumerarConhecimento(this->d, QStringLiteral("00001"));
    EXPECT_EQ(r.documento, u"000123");
    EXPECT_EQ(this->valor(QStringLiteral("SELECT CTE FROM Cad_Empresa")).toInt(), 123);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT NFScan FROM Cad_Empresa")).toInt(), 40);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Documento FROM Vendas")).toString(), u"000123");
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Documento FROM Estoque")).toString(), u"000123");
    // The order by Chave2 holds the settled title in first place, still under its old number,
    // ahead of the nine renamed ones.
    const QStringList t = this->titulos();
    ASSERT_EQ(t.size(), 10);
    EXPECT_EQ(t[0], u"00001P1/10 49.00 F");
    EXPECT_EQ(t[1], u"000123P2/10 49.00 F");
    EXPECT_EQ(t[9], u"000123P10/10 49.00 F");

    // Numbered once: printing again keeps the number and the counter.
    EXPECT_EQ(sales::NumerarConhecimento(this->d, QStringLiteral("00001")).documento, u"000123");
    EXPECT_EQ(this->valor(QStringLiteral("SELECT CTE FROM Cad_Empresa")).toInt(), 123);
}

TYPED_TEST(Lancamento, NumeracaoEmContingenciaUsaNFScan)
{
    this->lancar(this->servico);
    this->exec(QStringLiteral("UPDATE Vendas SET ContigenciaNFe = 'T'"));
    // In contingency the number comes from NFScan, 40 + 1, and the CTE counter must stay at 122.
    EXPECT_EQ(sales::NumerarConhecimento(this->d, QStringLiteral("00001")).documento, u"000041");
    EXPECT_EQ(this->valor(QStringLiteral("SELECT CTE FROM Cad_Empresa")).toInt(), 122);
    EXPECT_EQ(this->titulos().size(), 3);   // posted with its new number
    EXPECT_EQ(this->titulos()[0], u"000041P1/3 163.33 F");
}

TYPED_TEST(Lancamento, NumeracaoQueFalhaNaoGastaNumero)
{
    this->exec(QStringLiteral("UPDATE Vendas SET TpRecebimento = '10'"));
    this->lancar(this->servico);
    // A ten-digit number fits the document, but not "P10/10" after it on the titles.
    this->exec(QStringLiteral("UPDATE Cad_Empresa SET CTE = 2147483646"));
    const QStringList antes = this->retrato();
    // The next number, 2147483647, is the largest a signed 32-bit integer holds. The title
    // "2147483647P10/10" fails after the counter has moved, and since the snapshot includes the
    // counter, it must be seen to go back.
    EXPECT_THROW(sales::NumerarConhecimento(this->d, QStringLiteral("00001")), db::Error);
    EXPECT_EQ(this->retrato(), antes);
}

TYPED_TEST(Lancamento, EnumerarNFPerguntaNFPropriaNoFreteValor)
{
    RespostasRoteirizadas respostas;
    this->exec(QStringLiteral("UPDATE Vendas SET Devolucao = 'T'"));
    // Replies are queued before the call, because the question is asked and answered while
    // EnumerarNF runs.
    respostas.responder(ui::Botao::Nao);
    // Answering No gives an empty result, and the document keeps its provisional number. After a
    // Yes the same call numbers it from the untouched counter.
    EXPECT_FALSE(sales::EnumerarNF(this->d, QStringLiteral("00001")));
    EXPECT_EQ(respostas.textos(), QStringList{sales::PerguntaNFPropria});
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Documento FROM Vendas")).toString(), u"00001");
    respostas.responder(ui::Botao::Sim);
    EXPECT_EQ(sales::EnumerarNF(this->d, QStringLiteral("00001"))->documento, u"000123");
}

TYPED_TEST(Lancamento, CancelamentoMarcaLinhasEParcelas)
{
    this->lancar(this->servico);
    // Extra rows of other kinds: the two production types are deleted by the cancellation, while
    // Saída3 is kept and marked like the freight's own row.
    this->exec(QStringLiteral("INSERT INTO Estoque (Chave1, Tipo, Produto) VALUES ('00001', 'ProduçãoV', 'X')"));
    this->exec(QStringLiteral("INSERT INTO Estoque (Chave1, Tipo, Produto) VALUES ('00001', 'ProduçãoM', 'Y')"));
    this->exec(QStringLiteral("INSERT INTO Estoque (Chave1, Tipo, Produto) VALUES ('00001', 'Saída3', 'Z')"));
    // The apostrophe in the reason checks that it reaches the database as a value and comes back
    // unchanged.
    sales::Cancelamento(this->d, QStringLiteral("00001"), QStringLiteral("Carga devolvida, cliente d'Ávila"));
    const QDate hoje = QDate::currentDate();
    db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT Cancelado, Historico, Data, Responsavel FROM Estoque "
                                                                 "ORDER BY Chave2"));
    // Two rows are left, the Saída2 of the posting and the Saída3 added above.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(st->next());
        EXPECT_EQ(st->value(0).toString(), u"T");
        EXPECT_EQ(st->value(1).toString(), u"Carga devolvida, cliente d'Ávila");
        // Cancelling moves the row to the day of the cancellation. The reversal later gives it the
        // issue date back.
        EXPECT_EQ(db::sql::fromDb(this->d.backend(), db::FieldType::DateTime, st->value(2)).toDateTime().date(), hoje);
        EXPECT_TRUE(st->value(3).toString().startsWith(u"MARIA ("));
    }
    EXPECT_FALSE(st->next());   // production rows deleted
    st->finish();
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Cancelado = 'T' AND Responsavel LIKE 'MARIA (%'")),
              3);
    EXPECT_FALSE(this->valor(QStringLiteral("SELECT Cancelado FROM Vendas")).isNull());
    // Posting a cancelled document keeps its cancelled rows.
    const QStringList cancelado = this->retrato();
    // Posting again must not revive a cancelled document: no new instalments, and the reason stays
    // in Historico.
    sales::GravarLancamento(this->d, QStringLiteral("00001"));
    EXPECT_EQ(this->retrato(), cancelado);
}

TYPED_TEST(Lancamento, CancelamentoRecusadoComTituloBaixadoDizPorque)
{
    this->lancar(this->servico);
    struct Caso { QString sql, trecho; };
    // An instalment is closed either by being settled or by being sold as credit, and the refusal
    // must say which, with title and date.
    const Caso casos[] = {
        {QStringLiteral("UPDATE CAReceber SET Recebimento = ? WHERE Documento = '00001P2/3'"), QStringLiteral("baixado em")},
        {QStringLiteral("UPDATE CAReceber SET DataVendaCredito = ? WHERE Documento = '00001P2/3'"), QStringLiteral("vendido em")},
    };
    const QVariant data = db::sql::toDb(this->d.backend(), db::FieldType::Date, QDate(2026, 12, 5));
    for (const Caso& c : casos) {
        this->exec(c.sql, {data});
        const QStringList antes = this->retrato();
        // The reason can be asked for without attempting anything, and Cancelamento refuses by
        // itself too, for callers that did not ask.
        const auto recusa = sales::RecusaCancelamento(this->d, QStringLiteral("00001"));
        ASSERT_TRUE(recusa);
        EXPECT_TRUE(recusa->contains(c.trecho)) << recusa->toStdString();
        EXPECT_TRUE(recusa->contains(u"00001P2/3"));
        EXPECT_TRUE(recusa->contains(u"05/12/2026"));
        EXPECT_THROW(sales::Cancelamento(this->d, QStringLiteral("00001"), QStringLiteral("x")), db::Error);
        EXPECT_EQ(this->retrato(), antes);
        // Clears both dates, so the second case is refused for its own reason and the cash check
        // below starts from open instalments.
        this->exec(QStringLiteral("UPDATE CAReceber SET Recebimento = NULL, DataVendaCredito = NULL"));
    }
    const qlonglong id = this->contar(QStringLiteral("SELECT MIN(Chave2) FROM CAReceber"));
    // A cash entry pointing at the instalment through Chave3, with origin CAR, blocks the
    // cancellation even though the instalment itself carries no settlement date.
    this->exec(QStringLiteral("INSERT INTO Caixa (Data, Chave3, Origem, Valor) VALUES (CURRENT_TIMESTAMP, ?, 'CAR', 1)"),
              {double(id)});
    EXPECT_EQ(sales::RecusaCancelamento(this->d, QStringLiteral("00001")), sales::MensagemBaixadoNoCaixa);
}

TYPED_TEST(Lancamento, BotaoCancelarPedeMotivoAteSerInformado)
{
    this->lancar(this->servico);
    RespostasRoteirizadas respostas;
    // The order of the replies is the order of the dialogs: the confirmation first, then the
    // reason as often as it comes back empty.
    respostas.responder(ui::Botao::Sim);                 // "Deseja cancelar?"
    respostas.responder(ui::Botao::OK, QString());       // empty reason: asked again
    respostas.responder(ui::Botao::OK, QStringLiteral("  Avaria  "));
    EXPECT_TRUE(sales::CancelarVenda(this->d, QStringLiteral("00001"), QStringLiteral("Sim")));
    EXPECT_EQ(respostas.textos(), (QStringList{sales::PerguntaCancelar, sales::RotuloMotivo, sales::RotuloMotivo}));
    // The blanks around the typed reason are trimmed before it is stored.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Historico FROM Estoque")).toString(), u"Avaria");
}

TYPED_TEST(Lancamento, BotaoCancelarRecusasSemMudarNada)
{
    this->lancar(this->servico);
    const QStringList antes = this->retrato();
    struct Caso { const char* nome; QString cte, impresso, recibo, mensagem; QList<ui::Resposta> respostas; };
    // Each case gives the document's state, the replies and the last text shown. The first three
    // go through confirmation and reason and are refused after them; the last two end because the
    // user backs out, so the last text is the question itself.
    const Caso casos[] = {
        {"cte autorizado", QStringLiteral("Sim"), QStringLiteral("T"), QString(), comandos::MensagemIndisponivel,
         {{ui::Botao::Sim, {}}, {ui::Botao::OK, QStringLiteral("m")}}},
        {"sem cte sem recibo", QStringLiteral("Não"), QStringLiteral("F"), QString(), sales::MensagemErroCancelamento,
         {{ui::Botao::Sim, {}}, {ui::Botao::OK, QStringLiteral("m")}}},
        {"sem cte com recibo", QStringLiteral("Não"), QStringLiteral("F"), QStringLiteral("123"),
         sales::MensagemConfiguradaCTe, {{ui::Botao::Sim, {}}, {ui::Botao::OK, QStringLiteral("m")}}},
        {"motivo cancelado", QStringLiteral("Sim"), QStringLiteral("F"), QString(), sales::RotuloMotivo,
         {{ui::Botao::Sim, {}}, {ui::Botao::Cancelar, {}}}},
        {"respondeu nao", QStringLiteral("Sim"), QStringLiteral("F"), QString(), sales::PerguntaCancelar,
         {{ui::Botao::Nao, {}}}},
    };
    for (const Caso& c : casos) {
        this->exec(QStringLiteral("UPDATE Vendas SET Impresso = ?, ReciboNfe = ?"), {c.impresso, c.recibo});
        // A new script per case keeps unused replies and earlier texts from leaking into the next
        // one.
        RespostasRoteirizadas respostas;
        for (const ui::Resposta& r : c.respostas) respostas.responder(r.botao, r.texto);
        EXPECT_FALSE(sales::CancelarVenda(this->d, QStringLiteral("00001"), c.cte)) << c.nome;
        EXPECT_EQ(respostas.ultimo(), c.mensagem) << c.nome;
        EXPECT_EQ(this->retrato(), antes) << c.nome;
    }
    // Without this right the refusal comes with no reply queued, so the user is turned away before
    // having to confirm anything.
    this->semDireito << QStringLiteral("EstoqueMinimo");
    RespostasRoteirizadas respostas;
    EXPECT_FALSE(sales::CancelarVenda(this->d, QStringLiteral("00001"), QStringLiteral("Sim")));
    EXPECT_EQ(respostas.ultimo(), direitos::MensagemSemPermissao);
}

TYPED_TEST(Lancamento, DocumentoSemMovimentoEExcluido)
{
    RespostasRoteirizadas respostas;
    // The document was not posted, so there are no rows to mark as cancelled. One confirmation is
    // enough and no reason is asked; the document and its NF-e rows are removed.
    respostas.responder(ui::Botao::Sim);
    EXPECT_TRUE(sales::CancelarVenda(this->d, QStringLiteral("00001"), QStringLiteral("Sim")));
    EXPECT_EQ(respostas.ultimo(), sales::MensagemSemMovimentacao);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Vendas")), 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM NFVenda")), 0);
}

TYPED_TEST(Lancamento, EstornoRefazParcelasEGravaAuditoria)
{
    this->lancar(this->servico);
    // The largest key before the cancellation. The rebuilt instalments must all lie above it,
    // which shows that the cancelled ones were replaced and not reopened.
    const qlonglong antigas = this->contar(QStringLiteral("SELECT MAX(Chave2) FROM CAReceber"));
    sales::Cancelamento(this->d, QStringLiteral("00001"), QStringLiteral("Avaria"));
    const sales::ResultadoLancamento r = sales::EstornarCancelamento(this->d, QStringLiteral("00001"));
    EXPECT_EQ(r.parcelas, 3);
    EXPECT_TRUE(this->valor(QStringLiteral("SELECT Cancelado FROM Vendas")).isNull());
    EXPECT_EQ(this->titulos(), (QStringList{"00001P1/3 163.33 F", "00001P2/3 163.33 F", "00001P3/3 163.34 F"}));
    EXPECT_GT(this->contar(QStringLiteral("SELECT MIN(Chave2) FROM CAReceber")), antigas);
    db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT Cancelado, Historico, Data FROM Estoque"));
    ASSERT_TRUE(st->next());
    EXPECT_EQ(st->value(0).toString(), u"F");
    // The posting writes the recipient's name over the cancellation reason, and the row's date
    // returns to the day of issue.
    EXPECT_EQ(st->value(1).toString(), u"DESTINO LTDA");   // posted again
    EXPECT_EQ(db::sql::fromDb(this->d.backend(), db::FieldType::DateTime, st->value(2)).toDateTime().date(),
              QDate(2026, 12, 1));
    st->finish();
    db::sql::Statement log = db::sql::exec(this->d, QStringLiteral("SELECT Origem, Funcao, Documento, Operacao, Usuario "
                                                                  "FROM LogSeguranca"));
    ASSERT_TRUE(log->next());
    EXPECT_EQ(log->value(0).toString(), u"Vendas");
    // Qt treats a null and an empty QString as equal, so this holds whichever of the two the
    // database gives back.
    EXPECT_EQ(log->value(1).toString(), QString());
    EXPECT_EQ(log->value(2).toString(), u"00001");
    EXPECT_EQ(log->value(3).toString(), u"Descancelamento");
    EXPECT_EQ(log->value(4).toString(), u"MARIA");
    // One reversal leaves one audit row.
    EXPECT_FALSE(log->next());
}

TYPED_TEST(Lancamento, EstornoQueFalhaDeixaCancelado)
{
    this->lancar(this->servico);
    sales::Cancelamento(this->d, QStringLiteral("00001"), QStringLiteral("Avaria"));
    this->exec(QStringLiteral("UPDATE Vendas SET Documento = 'ABCDEFGHIJ', TpRecebimento = '10'"));
    // Taken once the document is cancelled and already has the number that will not fit, since
    // only the reversal has to be undone.
    const QStringList antes = this->retrato();
    // The reversal posts the document again and fails on the ten long titles. Its clearing of
    // Cancelado must be undone along with the instalments.
    EXPECT_THROW(sales::EstornarCancelamento(this->d, QStringLiteral("00001")), db::Error);
    EXPECT_EQ(this->retrato(), antes);
}

TYPED_TEST(Lancamento, BotaoEstornarRespeitaPerfil67ECTeAutorizado)
{
    this->lancar(this->servico);
    sales::Cancelamento(this->d, QStringLiteral("00001"), QStringLiteral("Avaria"));
    const QStringList cancelado = this->retrato();
    RespostasRoteirizadas respostas;
    // Profile 67 blocks the reversal without a word. Setting 0 afterwards lifts it, so the next
    // refusal is due to the document alone.
    perfil::Iniciar(67);
    EXPECT_FALSE(sales::EstornarVenda(this->d, QStringLiteral("00001"), QStringLiteral("Sim")));
    perfil::Iniciar(0);
    // A printed document is refused when the CT-e setting is "Sim". With "Não" the same document
    // gets as far as the question.
    this->exec(QStringLiteral("UPDATE Vendas SET Impresso = 'T'"));
    EXPECT_FALSE(sales::EstornarVenda(this->d, QStringLiteral("00001"), QStringLiteral("Sim")));
    // Both refusals happen before any dialog, so the user is not asked about something that cannot
    // be done.
    EXPECT_TRUE(respostas.textos().isEmpty());
    respostas.responder(ui::Botao::Nao);
    EXPECT_FALSE(sales::EstornarVenda(this->d, QStringLiteral("00001"), QStringLiteral("Não")));
    EXPECT_EQ(this->retrato(), cancelado);
    respostas.responder(ui::Botao::Sim);
    EXPECT_TRUE(sales::EstornarVenda(this->d, QStringLiteral("00001"), QStringLiteral("Não")));
    EXPECT_EQ(respostas.textos(), (QStringList{sales::PerguntaEstornar, sales::PerguntaEstornar}));
    // Three refused or declined attempts and one accepted: just the last may reach the audit log.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca")), 1);
}

}

namespace {

// The window's post: the document row through its dataset, the posting rule
// inside the same transaction (TFVendas2::BBGravarClick).
template <class B>
class LancamentoPelaJanela : public Lancamento<B> {
protected:
    void SetUp() override
    {
        Lancamento<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        // The counter holds the last key given out, so the first document posted in these tests
        // gets 00002.
        this->exec(QStringLiteral("UPDATE Numeracao SET Vendas = '00001'"));   // 00001 exists
    }
    bool gravar(db::Table& vendas, sales::ResultadoLancamento* r)
    {
        // The callback runs while GravarDocumento's transaction is open, so an exception in the
        // posting also takes back the document row and its key. The "01" is the payment method
        // used when the document has none.
        return sales::GravarDocumento(this->d, vendas, [&](db::Dataset& v) {
            *r = sales::LancarNoDataset(this->d, v, nullptr, QStringLiteral("01"));
        });
    }
};
TYPED_TEST_SUITE(LancamentoPelaJanela, Bancos);

TYPED_TEST(LancamentoPelaJanela, NovoDocumentoGravaTudoNumaTransacao)
{
    db::Table vendas(this->d, QStringLiteral("Vendas"));
    vendas.Open();
    vendas.Insert();
    vendas.FieldByName(QStringLiteral("Cliente")).SetAsString(QStringLiteral("00001"));
    vendas.FieldByName(QStringLiteral("Emissao")).SetAsDateTime(QDateTime(QDate(2026, 12, 2), QTime(0, 0)));
    // 'SP' is not the by-weight mark and the document has no NF-e, so the total is just the 90 in
    // Outros.
    vendas.FieldByName(QStringLiteral("UF")).SetAsString(QStringLiteral("SP"));
    vendas.FieldByName(QStringLiteral("Outros")).SetAsString(QStringLiteral("90"));
    vendas.FieldByName(QStringLiteral("ICMS")).SetAsFloat(12);
    sales::ResultadoLancamento r;
    ASSERT_TRUE(this->gravar(vendas, &r));
    EXPECT_EQ(r.parcelas, 3);   // the empty payment method took the default "01"
    // Read after the save, when the dataset already shows the final key.
    const QString chave = vendas.FieldByName(QStringLiteral("Chave")).AsString();
    EXPECT_EQ(chave, u"00002");
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ? AND Tipo = 'Saída2'"), {chave}), 1);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Chave = ?"), {chave}), 3);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT TpRecebimento FROM Vendas WHERE Chave = ?"), {chave}).toString(), u"01");
    // 12 % of 90 is 10.80.
    EXPECT_EQ(this->dinheiro(QStringLiteral("SELECT ICMSubstValor FROM Vendas WHERE Chave = '00002'")), R("10.80"));
}

TYPED_TEST(LancamentoPelaJanela, FalhaNoLancamentoNaoGravaODocumento)
{
    const QStringList antes = this->retrato();
    // The key counter is not part of retrato, so it is kept and compared separately.
    const QVariant contador = this->valor(QStringLiteral("SELECT Vendas FROM Numeracao"));
    db::Table vendas(this->d, QStringLiteral("Vendas"));
    vendas.Open();
    vendas.Insert();
    // The typed number with ten instalments gives titles that do not fit, so the failure comes
    // from inside the posting callback.
    vendas.FieldByName(QStringLiteral("Documento")).SetAsString(QStringLiteral("ABCDEFGHIJ"));
    vendas.FieldByName(QStringLiteral("TpRecebimento")).SetAsString(QStringLiteral("10"));
    vendas.FieldByName(QStringLiteral("Outros")).SetAsString(QStringLiteral("90"));
    sales::ResultadoLancamento r;
    EXPECT_THROW(this->gravar(vendas, &r), db::Error);
    EXPECT_EQ(this->retrato(), antes);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Vendas FROM Numeracao")), contador);
    // The dataset must not take the row as saved: it is still in Insert after the exception.
    EXPECT_EQ(vendas.state(), db::State::Insert);
}


// Two workstations post new documents through the window, one of them in
// the middle of the other's posting, and postings fail halfway: the keys
// run on without a gap or a repeat, a failed posting spends none, and no row
// keeps the key it was written with before the number was taken.
TYPED_TEST(LancamentoPelaJanela, DuasEstacoesNumeramSemRepetirNemPular)
{
    // A second connection to the same database, with its own transactions, stands for the other
    // workstation.
    std::unique_ptr<db::Database> outra = bancoteste::OutraEstacao(this->d);
    db::Database* estacoes[] = {&this->d, outra.get()};
    // A posting that had to wait for the other's counter would end in the
    // busy message instead of a long wait.
    const int esperaAntes = db::busyWaitMs();
    db::setBusyWaitMs(3000);
    // Posts one new document from the given station and returns its key. noMeio runs after the
    // stock row and instalments are made but before the save ends, which is the point where the
    // two stations can collide.
    auto postar = [&](int estacao, const std::function<void()>& noMeio) {
        db::Database& banco = *estacoes[estacao];
        db::Table vendas(banco, QStringLiteral("Vendas"));
        vendas.Open();
        vendas.Insert();
        vendas.FieldByName(QStringLiteral("Cliente")).SetAsString(QStringLiteral("00001"));
        vendas.FieldByName(QStringLiteral("Emissao")).SetAsDateTime(QDateTime(QDate(2026, 12, 2), QTime(0, 0)));
        vendas.FieldByName(QStringLiteral("Outros")).SetAsString(QStringLiteral("90"));
        EXPECT_TRUE(sales::GravarDocumento(banco, vendas, [&](db::Dataset& v) {
            sales::LancarNoDataset(banco, v, nullptr, QStringLiteral("01"));
            if (noMeio) noMeio();
        }));
        return vendas.FieldByName(QStringLiteral("Chave")).AsString();
    };
    enum Passo { Sozinha, Falha, OutraNoMeio };
    struct Caso {
        const char* nome;
        int estacao;
        Passo passo;
    };
    // Three single posts give three keys, the two nested steps two each, and the failures none: 3
    // + 4 = 7 new documents, which take the counter from 1 to 8.
    const Caso casos[] = {{"A", 0, Sozinha},         {"B", 1, Sozinha},         {"A falha", 0, Falha},
                          {"B no meio de A", 0, OutraNoMeio}, {"B falha", 1, Falha}, {"A no meio de B", 1, OutraNoMeio},
                          {"A de novo", 0, Sozinha}};
    // True where the key is drawn at the end of the save, so that two stations can be halfway at
    // the same time. It decides what the nested step does below.
    const bool numeroNoFim = core::NumeroNoFim(this->d);
    int ultimo = 1;   // document 00001 exists
    QSet<QString> chaves;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QStringList antes = this->retrato();
        const QVariant contador = this->valor(QStringLiteral("SELECT Vendas FROM Numeracao"));
        QStringList tomadas;   // in the order the stations took them
        switch (c.passo) {
        case Sozinha: tomadas << postar(c.estacao, {}); break;
        case Falha:
            // The exception is thrown once all the rows are written, so both the rows and the
            // counter have something to be taken back.
            EXPECT_THROW(postar(c.estacao, [] { throw db::Error(QStringLiteral("falha simulada")); }), db::Error);
            EXPECT_EQ(this->retrato(), antes);
            EXPECT_EQ(this->valor(QStringLiteral("SELECT Vendas FROM Numeracao")), contador);
            break;
        case OutraNoMeio:
            if (numeroNoFim) {
                // The other station posts whole while this one is halfway:
                // it takes the next number, this one the number after it.
                QString dentro;
                // 1 - c.estacao picks the other station. Its whole save runs inside this one's
                // callback, so it finishes first and dentro goes into the list ahead of fora.
                const QString fora = postar(c.estacao, [&] { dentro = postar(1 - c.estacao, {}); });
                tomadas << dentro << fora;
            } else {
                // SQLite: the other station waits for this one's file lock.
                tomadas << postar(c.estacao, {}) << postar(1 - c.estacao, {});
            }
            break;
        }
        for (const QString& k : tomadas) {
            // Keys are compared with a running count padded to five digits, so a gap, a repeat or
            // a swapped order each breaks it.
            EXPECT_EQ(k, QStringLiteral("%1").arg(++ultimo, 5, 10, QLatin1Char('0')));
            EXPECT_FALSE(chaves.contains(k)) << k.toStdString();
            chaves.insert(k);
        }
    }
    db::setBusyWaitMs(esperaAntes);
    EXPECT_EQ(ultimo, 8);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Vendas FROM Numeracao")).toString(), u"00008");
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Vendas")), 8);
    // Every new document whole under its number: the number of the document,
    // its stock row and its three instalments named after it.
    for (const QString& k : chaves) {
        SCOPED_TRACE(k.toStdString());
        // No number was typed for these documents, so the document number is the key itself.
        EXPECT_EQ(this->valor(QStringLiteral("SELECT Documento FROM Vendas WHERE Chave = ?"), {k}).toString(), k);
        EXPECT_EQ(this->valor(QStringLiteral("SELECT Documento FROM Estoque WHERE Chave1 = ?"), {k}).toString(), k);
        EXPECT_EQ(this->titulosDe(k), (QStringList{k + QStringLiteral("P1/3"), k + QStringLiteral("P2/3"), k + QStringLiteral("P3/3")}));
    }
    // Provisional keys begin with '#'. One left in any of these tables would be a row that missed
    // the change to the final key.
    for (const char* sql : {"SELECT COUNT(*) FROM Vendas WHERE Chave LIKE '#%' OR Documento LIKE '#%'",
                            "SELECT COUNT(*) FROM Estoque WHERE Chave1 LIKE '#%' OR Documento LIKE '#%'",
                            "SELECT COUNT(*) FROM CAReceber WHERE Chave LIKE '#%' OR Documento LIKE '#%'",
                            "SELECT COUNT(*) FROM NFVenda WHERE Chave LIKE '#%'"})
        EXPECT_EQ(this->contar(QLatin1String(sql)), 0) << sql;
}

}

namespace {

TYPED_TEST(Lancamento, NovaEmissaoEFreteValorMovemAsParcelas)
{
    this->lancar(this->servico);
    // Moves the stock row and the Emissao of all three instalments to the new date.
    sales::AlterarEmissaoMovimento(this->d, QStringLiteral("00001"), QDate(2026, 12, 10));
    const db::Backend b = this->d.backend();
    EXPECT_EQ(db::sql::fromDb(b, db::FieldType::DateTime, this->valor(QStringLiteral("SELECT Data FROM Estoque"))).toDateTime().date(),
              QDate(2026, 12, 10));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Emissao = ?"),
                           {db::sql::toDb(b, db::FieldType::Date, QDate(2026, 12, 10))}),
              3);
    // Rebuilding reports three instalments, and the table must hold three as well: with the old
    // ones left in place there would be six.
    EXPECT_EQ(sales::RefazerParcelasDoConhecimento(this->d, QStringLiteral("00001")).quantidade, 3);
    EXPECT_EQ(this->titulos().size(), 3);
}


// The stored "F. Valor" of many documents read together is, document by
// document, what the one-document read gives: across more keys than one
// statement takes, with a key repeated, a document without a stock row, one
// with two stock rows (the first one counts) and one whose row is of
// another kind.
TYPED_TEST(Lancamento, FValorGravadoDeMuitosEOQueCadaUmLe)
{
    const QDateTime hoje(QDate::currentDate(), QTime(0, 0));
    auto linha = [&](const QString& chave, const char* tipo, const QString& fValor) {
        this->inserir(QStringLiteral("Estoque"), {{"Chave1", chave}, {"Tipo", QString::fromUtf8(tipo)}, {"Produto", "S1"},
                                                 {"Quantidade", -1.0}, {"CCadastro", fValor}, {"Cancelado", "F"},
                                                 {"Data", hoje}});
    };
    QStringList chaves;
    for (int i = 1; i <= 120; ++i) {
        const QString chave = QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
        chaves << chave;
        // Tested before the next condition, so 77, a multiple of both 7 and 11, has no row at all.
        if (i % 7 == 0) continue;                                   // no stock row
        if (i % 11 == 0) {
            linha(chave, "Saída", QStringLiteral("9"));              // a goods row only
            continue;
        }
        linha(chave, "Saída2", QStringLiteral("%1.25").arg(i));
        // The value 999 fits no key's own pattern, so reading the second row instead of the first
        // would stand out.
        if (i % 13 == 0) linha(chave, "Saída2", QStringLiteral("999"));   // a second row: not the one read
    }
    // A key already in the list and one that has no rows anywhere.
    chaves << QStringLiteral("00003") << QStringLiteral("99999");
    const QHash<QString, Currency> lidos = sales::LerFValorGravado(this->d, chaves);
    // 120 keys plus 99999; the repeated 00003 adds nothing. Documents without a freight row still
    // get an entry, with zero.
    EXPECT_EQ(lidos.size(), 121);
    for (const QString& chave : chaves) {
        SCOPED_TRACE(chave.toStdString());
        EXPECT_EQ(lidos.value(chave).toPlainString(4), sales::LerLinhaServico(this->d, chave).cCadastro.toPlainString(4));
    }
    // 26 is a multiple of 13 and has two rows, of which the first counts. 7 has none, and 11 has
    // only a goods row, so both give zero.
    EXPECT_EQ(lidos.value(QStringLiteral("00026")).toPlainString(2), QStringLiteral("26.25"));
    EXPECT_EQ(lidos.value(QStringLiteral("00007")).toPlainString(2), QStringLiteral("0.00"));
    EXPECT_EQ(lidos.value(QStringLiteral("00011")).toPlainString(2), QStringLiteral("0.00"));
    EXPECT_TRUE(sales::LerFValorGravado(this->d, {}).isEmpty());
}

// The read of many documents matches each stock row to the document the
// database matches it to, as the one-document read does: a key compared
// with trailing blanks ignored (Firebird) or exactly (SQLite), keys with
// odd characters, and the keys that fall on either side of a statement's
// end (49, 50, 51, 100 and 101 documents).
TYPED_TEST(Lancamento, FValorGravadoEmBlocosComChavesDeFormasDiferentes)
{
    const QDateTime hoje(QDate::currentDate(), QTime(0, 0));
    auto linha = [&](const QString& chave, const char* tipo, const QString& fValor) {
        // Written with a plain key, then given the exact form stored.
        this->inserir(QStringLiteral("Estoque"), {{"Chave1", "TMP"}, {"Tipo", QString::fromUtf8(tipo)}, {"Produto", "S1"},
                                                 {"Quantidade", -1.0}, {"CCadastro", fValor}, {"Cancelado", "F"},
                                                 {"Data", hoje}});
        this->exec(QStringLiteral("UPDATE Estoque SET Chave1 = ? WHERE Chave1 = 'TMP'"), {chave});
    };
    struct Caso {
        const char* pedida;              // the document's key as the list holds it
        std::vector<const char*> linhas; // its stock rows' keys, in the order written
    };
    const Caso casos[] = {
        {"00002 ", {"00002"}},           // the list's key ends in a blank, the stock row's does not
        {"00003", {"00003 "}},           // the stock row's key ends in a blank
        {"00004", {"00004 ", "00004"}},  // both forms: the first written counts where both match
        {" 0005", {" 0005"}},
        {"a'b%", {"a'b%"}},
        {"ç_é?", {"ç_é?"}},
        {"A'B%", {"a'b%"}},              // case counts on both
    };
    QStringList especiais;
    int valor = 0;
    for (const Caso& c : casos) {
        especiais << QString::fromUtf8(c.pedida);
        // Each stock row gets its own value, 10, 20, 30 and so on, so a wrong match shows. The two
        // rows of 00004 hold 30 and 40: where blanks are ignored the first written, 30, is the
        // answer, and with exact comparison it is 40.
        for (const char* k : c.linhas) linha(QString::fromUtf8(k), "Saída2", QString::number(++valor * 10));
    }
    QStringList chaves;
    for (int i = 1; chaves.size() < 101; ++i) {
        // The seven special keys take places 46 to 52, on both sides of the limit of 50. The plain
        // keys start at 00101 and cannot clash with them.
        if (i >= 46 && i < 46 + int(especiais.size())) {
            chaves << especiais.at(i - 46);   // across the first statement's end
            continue;
        }
        const QString chave = QStringLiteral("%1").arg(i + 100, 5, 10, QLatin1Char('0'));
        linha(chave, "Saída2", QStringLiteral("%1.5").arg(i));
        chaves << chave;
    }
    // This key is also at place 46, so the full list holds a repeat whose two copies fall in
    // different statements.
    chaves.last() = especiais.first();   // the last document of a full list, alone in its statement
    QHash<QString, QString> esperado;
    // What to expect comes from the one-document read on the same database, so each backend is
    // held to its own way of comparing keys.
    for (const QString& c : chaves) esperado.insert(c, sales::LerLinhaServico(this->d, c).cCadastro.toPlainString(4));
    for (int n : {1, 49, 50, 51, 100, 101}) {
        const QStringList pedidas = chaves.mid(0, n);
        const QHash<QString, Currency> lidos = sales::LerFValorGravado(this->d, pedidas);
        // Differences are gathered and compared once, so a failure lists all the keys concerned
        // for that list size.
        QStringList diferentes;   // "key: read together / read alone"
        for (const QString& c : pedidas)
            if (lidos.value(c).toPlainString(4) != esperado.value(c))
                diferentes << QStringLiteral("[%1]: %2 / %3").arg(c, lidos.value(c).toPlainString(4), esperado.value(c));
        // The other direction: the result must be keyed as the caller wrote it. For "00002 " an
        // entry under the stock row's "00002" would count as a key not asked for.
        for (auto l = lidos.keyBegin(); l != lidos.keyEnd(); ++l)
            if (!pedidas.contains(*l)) diferentes << QStringLiteral("[%1] não pedida").arg(*l);
        EXPECT_EQ(diferentes, QStringList()) << n << " documentos";
    }
}

}
