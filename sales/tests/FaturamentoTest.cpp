// Revenue closing on every back-end: the totals and lists of a period, the
// user filter (a name never matches a longer one), the types, the slip
// byte for byte, and the posting into the cash book.
#include "BancoVendas.h"
#include "core/ImpressaoTexto.h"
#include "core/Login.h"
#include "core/RelatorioParametros.h"
#include "platform/testsupport/DadosTeste.h"
#include "sales/FechamentoFaturamento.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Amounts are written as text and parsed into Currency, so the comparisons are exact. The result
// is dereferenced unchecked: pass only text that parses.
Currency Reais(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }
const QDate kDiaFat(2026, 3, 10);

// Seeds one business day whose amounts are chosen so that a row wrongly counted or missed changes
// a total. The tests below state those totals as fixed numbers, so a changed or added row here
// means working them out again.
template <class B>
class Fechamento : public NosBancos<B> {
protected:
    void SetUp() override
    {
        NosBancos<B>::SetUp();
        auto ins = [this](const char* t, const QVariantMap& v) { this->inserir(QString::fromLatin1(t), v); };
        // The rows carry a time in the afternoon, so a period ending on this day must reach past
        // midnight to find them.
        const QDateTime dia(kDiaFat, QTime(14, 30));
        ins("Cad_Empresa", {{"RazaoSocial", "TRANSPORTES TESTE"}, {"Endereco", "RUA DAS FLORES, 10"}, {"Bairro", "CENTRO"},
                            {"Cidade", "SÃO PAULO"}, {"UF", "SP"}});
        ins("Cad_Vendedor", {{"Vendedor", "00012"}, {"Nome", "JOAO BALCAO"}});
        ins("Cad_Clientes", {{"Cliente", "00007"}, {"Nome", "CLIENTE SETE"}});
        ins("Cad_Faturadores", {{"Faturador", "02"}, {"Descricao", "BOLETO 0/30"}, {"Sigla", "BOL"}});
        // Counter takings of three users whose names begin alike, one cancelled row, one of the day before.
        ins("Faturamento", {{"Data", dia}, {"Dinheiro", 100.0}, {"Cheque", 50.0}, {"Responsavel", "ANA"}});
        // "ANAPAULA" begins with "ANA" and must not count for her, while the next row, "ANA"
        // followed by a date in brackets, must.
        ins("Faturamento", {{"Data", dia}, {"Dinheiro", 30.0}, {"Responsavel", "ANAPAULA"}});
        ins("Faturamento", {{"Data", dia}, {"Dinheiro", 7.0}, {"Responsavel", "ANA (12/03/24 10:00)"}});
        ins("Faturamento", {{"Data", dia}, {"Dinheiro", 1000.0}, {"Responsavel", "ANA"}, {"Cancelado", "T"}});
        ins("Faturamento", {{"Data", dia.addDays(-1)}, {"Dinheiro", 500.0}, {"Responsavel", "ANA"}});
        // The withdrawal is stored as a negative value, but the result gives it as a positive 10,
        // which CaixaDinheiro takes off the money: 137 - 10 = 127.
        ins("SuprimentosPDV", {{"Data", dia}, {"Tipo", "Sangria"}, {"Valor", -10.0}, {"Usuario", "ANA"}});
        // Titles: a document's (with 10.00 discount), a pending order's sale (left out).
        ins("CAReceber", {{"Chave", "00050"}, {"Emissao", kDiaFat}, {"Valor", 80.0}, {"Valor2", 90.0}, {"Tipo", "02"},
                          {"Origem", "0"}, {"Criador", "V"}, {"Responsavel", "ANA"}, {"Cancelado", "F"}});
        // Its origin "PE" keeps this title out; otherwise the receivables would be 150 instead of
        // 80.
        ins("CAReceber", {{"Chave", "00051"}, {"Emissao", kDiaFat}, {"Valor", 70.0}, {"Valor2", 70.0}, {"Tipo", "02"},
                          {"Origem", "PE"}, {"Criador", "V"}, {"Responsavel", "ANA"}, {"Cancelado", "F"}});
        // Stock rows: billed with 10 % IPI, pending, contract.
        auto linha = [&](const char* tipo, const char* fat, double q, double p, double ipi) {
            // Quantities are negative for goods going out, and `ipi` is a percentage added to the
            // value.
            ins("Estoque", {{"Data", dia}, {"Tipo", QString::fromUtf8(tipo)}, {"Faturado", fat}, {"Quantidade", q}, {"Preco", p},
                            {"IPI", ipi}, {"Vendedor", "00012"}, {"Cliente", "00007"}, {"Responsavel", "ANA"},
                            {"Cancelado", "F"}, {"Produto", "0001"}});
        };
        // 2 x 50 = 100, plus 10 % IPI, gives 110.
        linha("Saída2", "1", -2, 50, 10);
        linha("Saída", "2", -1, 20, 0);
        linha("Contrato", "1", -1, 40, 0);
    }
    sales::ResultadoFaturamento rodar(const QString& usuario = {}, sales::TipoFaturamento t = sales::TipoFaturamento::Completo)
    {
        return sales::ExecutarFaturamento(this->d, {kDiaFat, kDiaFat, usuario, t});
    }
    // Counts the rows posted by the closing whatever their date or user, so leftovers of an
    // earlier posting are seen too.
    qlonglong linhasFAT() { return this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Origem = 'FAT'")); }
};
TYPED_TEST_SUITE(Fechamento, Bancos);

// A full closing for everybody, each total traced to the rows of SetUp.
TYPED_TEST(Fechamento, TotaisDoPeriodo)
{
    const sales::ResultadoFaturamento r = this->rodar(sales::msgfaturamento::Todos);
    // 100 + 30 + 7. The cancelled 1000 and the 500 of the day before are left out.
    EXPECT_EQ(r.dinheiro, Reais("137"));
    EXPECT_EQ(r.cheque, Reais("50"));
    EXPECT_EQ(r.suprimentos, Reais("10"));
    EXPECT_EQ(r.CaixaDinheiro(), Reais("127"));
    EXPECT_EQ(r.totalCAR, Reais("80"));
    // The gap between the two values of the title, 90 - 80.
    EXPECT_EQ(r.descontos, Reais("10"));
    EXPECT_EQ(r.pendencias, Reais("20"));
    EXPECT_EQ(r.contratos, Reais("40"));
    // 110 billed with IPI + 20 pending + 40 contract.
    EXPECT_EQ(r.faturado, Reais("170"));
    EXPECT_EQ(r.naoFaturado, Currency());
    EXPECT_EQ(r.TotalRecebido(), Reais("337"));
    ASSERT_EQ(r.porVendedor.size(), 1);
    // 110 + 40: the pending 20 isn't credited to the seller.
    EXPECT_EQ(r.porVendedor[0].valor, Reais("150"));
    ASSERT_EQ(r.porCliente.size(), 1);
    EXPECT_EQ(r.porCliente[0].descricao, QStringLiteral("CLIENTE SETE"));
    ASSERT_EQ(r.porFaturador.size(), 1);
    // The list by "Faturador" uses the value before the discount, 90, while totalCAR uses the 80
    // after it.
    EXPECT_EQ(r.porFaturador[0].valor, Reais("90"));
    ASSERT_EQ(r.porSigla.size(), 1);
    EXPECT_EQ(r.porSigla[0].codigo, QStringLiteral("BOL"));
}

// The user filter and the type are checked apart: the first three cases change the user under the
// full type, the last two change the type for everybody.
TYPED_TEST(Fechamento, UsuarioETipo)
{
    struct Caso {
        const char* usuario;
        sales::TipoFaturamento tipo;
        const char* dinheiro;
        const char* pendencias;
        const char* faturado;
    };
    // ANA gets 100 + 7 = 107, and "AN", the start of two names, gets nothing. By type, PDV keeps
    // the counter money and bills the "Saída" row of 20; Vendas has no counter money and bills the
    // "Saída2" row of 110.
    const Caso casos[] = {
        {"ANA", sales::TipoFaturamento::Completo, "107", "20", "170"},
        {"ANAPAULA", sales::TipoFaturamento::Completo, "30", "0", "0"},
        {"AN", sales::TipoFaturamento::Completo, "0", "0", "0"},
        {"", sales::TipoFaturamento::PDV, "137", "20", "20"},
        {"", sales::TipoFaturamento::Vendas, "0", "20", "110"},
    };
    for (const Caso& c : casos) {
        const sales::ResultadoFaturamento r = this->rodar(QString::fromLatin1(c.usuario), c.tipo);
        EXPECT_EQ(r.dinheiro, Reais(c.dinheiro)) << c.usuario;
        EXPECT_EQ(r.pendencias, Reais(c.pendencias)) << c.usuario;
        EXPECT_EQ(r.faturado, Reais(c.faturado)) << c.usuario << int(c.tipo);
    }
}

// Prints the closing to a file and compares it with a stored reference. A change to the layout,
// the accent table or a printed value of SetUp needs a new reference file.
TYPED_TEST(Fechamento, Cupom40ColunasByteAByte)
{
    const sales::ResultadoFaturamento r = this->rodar();
    // The folder and its contents are deleted when this object goes out of scope, so it must
    // outlive the reading of the slip.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("slip.txt"));
    ASSERT_TRUE(ImprimirTexto(arquivo, nullptr, TabelaAcentos::Pares18CircunflexoA, [&](ImpressaoTexto& t) {
        sales::LayoutFaturamento40(t, core::DadosEmpresaRelatorio(this->d), r);
    }));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/Faturamento40.txt")));
}

// Posting replaces the closing rows already in the cash book, so each refusal must come before
// anything is deleted. One such row is put in beforehand to show whether it survives.
TYPED_TEST(Fechamento, IncluirNoCaixa)
{
    // Without a run, or a run of "Vendas" or of another final date: nothing deleted.
    this->inserir(QStringLiteral("Caixa"), {{"Data", QDateTime(kDiaFat, {})}, {"Origem", "FAT"}, {"Valor", 1.0}, {"Cancelado", "F"}});
    const sales::ResultadoFaturamento vendas = this->rodar({}, sales::TipoFaturamento::Vendas);
    // This run ends on the 11th while the posting asks for the 10th, so the dates don't match and
    // it must be refused.
    const sales::ResultadoFaturamento outraData = sales::ExecutarFaturamento(this->d, {kDiaFat, kDiaFat.addDays(1), {}, {}});
    // The cast gives the null the same pointer type as the other two; a bare nullptr would leave
    // the list without a common type to deduce.
    for (const sales::ResultadoFaturamento* r : {static_cast<const sales::ResultadoFaturamento*>(nullptr), &vendas, &outraData})
        EXPECT_NE(sales::IncluirFaturamentoNoCaixa(this->d, r, kDiaFat, QStringLiteral("MARIA")), sales::msgfaturamento::Sucesso);
    EXPECT_EQ(this->linhasFAT(), 1);

    // Twice: one pair of rows, the money without the supplies subtracted.
    const sales::ResultadoFaturamento r = this->rodar();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(sales::IncluirFaturamentoNoCaixa(this->d, &r, kDiaFat, QStringLiteral("MARIA")), sales::msgfaturamento::Sucesso);
    // One row for money and one for cheques. Both the row put in beforehand and the pair of the
    // first pass were replaced, or the count would be higher.
    EXPECT_EQ(this->linhasFAT(), 2);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Origem = 'FAT' AND Operacao = '01' AND CCorrente = 'AUTO' "
                                          "AND Despesa = 'AU' AND Debito = 'F' AND Auditoria = 'MARIA' AND "
                                          "((Historico = 'Faturamento em dinheiro' AND Valor = 137) OR "
                                          "(Historico = 'Faturamento em cheques' AND Valor = 50))")),
              2);

    // A day without takings: the message, and that day's rows stay.
    const sales::ResultadoFaturamento vazio = sales::ExecutarFaturamento(this->d, {kDiaFat.addDays(5), kDiaFat.addDays(5), {}, {}});
    // A run without takings posts nothing and must leave the pair of the 10th alone.
    EXPECT_EQ(sales::IncluirFaturamentoNoCaixa(this->d, &vazio, kDiaFat.addDays(5), QStringLiteral("MARIA")),
              sales::msgfaturamento::NadaAIncluir);
    EXPECT_EQ(this->linhasFAT(), 2);
}

// A run over two days posts the final date's takings only (the day before
// was posted on its own day); one user's posting keeps the other users'
// rows of the day, everybody's replaces them, and one user's beside
// everybody's is refused.
TYPED_TEST(Fechamento, IncluirNoCaixaSoODiaFinalPorUsuario)
{
    // A snapshot of the posted rows, printed when a step fails to show what the cash book held at
    // that point.
    auto fat = [this]() {
        return RetratoDasLinhas(this->d, {"SELECT Historico, Valor, Documento FROM Caixa WHERE Origem = 'FAT' "
                                          "ORDER BY Documento, Historico"});
    };
    // Each call runs a new closing over the 9th and the 10th and posts it to the 10th, so 500 too
    // much in a sum means that the day before got in.
    auto incluir = [this](const char* usuario) {
        const sales::ResultadoFaturamento r =
            sales::ExecutarFaturamento(this->d, {kDiaFat.addDays(-1), kDiaFat, QString::fromLatin1(usuario), {}});
        return sales::IncluirFaturamentoNoCaixa(this->d, &r, kDiaFat, QStringLiteral("MARIA"));
    };
    // The sum comes back in the form in which each back-end stores money; fromDb turns it into the
    // raw integer of Currency, so the comparison is exact on all of them.
    auto somaFAT = [this](const char* historico) {
        return Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money,
                                                 this->valor(QStringLiteral("SELECT SUM(Valor) FROM Caixa WHERE Origem = 'FAT' "
                                                                            "AND Historico = ?"),
                                                             {QString::fromLatin1(historico)}))
                                     .toLongLong());
    };
    const struct {
        const char* usuario;
        const char* mensagem;   // null: success
        int linhas;
        const char* dinheiro;
        const char* cheques;
    } passos[] = {
        {"ANA", nullptr, 2, "107", "50"},
        {"ANAPAULA", nullptr, 3, "137", "50"},
        {"ANA", nullptr, 3, "137", "50"},      // again: ANA's rows replaced, ANAPAULA's kept
        {"Todos", nullptr, 2, "137", "50"},   // 500.00 of the 9th not posted again
        {"ANA", "já está no caixa", 2, "137", "50"},
    };
    for (const auto& p : passos) {
        const QString m = incluir(p.usuario);
        // The refusal is matched by a fragment, so the rest of its wording may change without
        // breaking the test.
        const QString esperada = p.mensagem ? QString::fromUtf8(p.mensagem) : sales::msgfaturamento::Sucesso;
        EXPECT_TRUE(m.contains(esperada)) << p.usuario << " " << m.toStdString();
        EXPECT_EQ(this->linhasFAT(), p.linhas) << p.usuario << fat().join(u';').toStdString();
        EXPECT_EQ(somaFAT("Faturamento em dinheiro"), Reais(p.dinheiro)) << p.usuario;
        EXPECT_EQ(somaFAT("Faturamento em cheques"), Reais(p.cheques)) << p.usuario;
    }
}

// The names are stored in lower case and out of order, so both the capitals, accented ones
// included, and the sorting come from UsuariosFaturamento.
TYPED_TEST(Fechamento, Usuarios)
{
    // The table must be declared before `find` can return its schema, and created by `ensure`
    // before the rows go in.
    login::DeclararTabelas();
    db::ensure(this->d, {db::Schema::find(QStringLiteral("Splash"))});
    this->inserir(QStringLiteral("Splash"), {{"Nome", "beto"}});
    this->inserir(QStringLiteral("Splash"), {{"Nome", "ana"}});
    this->inserir(QStringLiteral("Splash"), {{"Nome", "cássio"}});
    const QStringList u = sales::UsuariosFaturamento(this->d);
    EXPECT_TRUE(u.contains(QStringLiteral("CÁSSIO")));
    EXPECT_LT(u.indexOf(QStringLiteral("ANA")), u.indexOf(QStringLiteral("BETO")));
}

}
