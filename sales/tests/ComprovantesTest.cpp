// The counter sale's receipts, the payment booklet and the invoice of the
// pending order, byte for byte against files written from the forms'
// tables; the sale's own lines read for its receipt; the invoice numbering
// (a typed number kept, profile 25, two workstations at once).
#include "BancoVendas.h"
#include "platform/db/Expect.h"
#include "platform/testsupport/DadosTeste.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "sales/Comprovantes.h"
#include "sales/NotaPendencia.h"
#include "sales/Pendencias.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// The result of parse is dereferenced unchecked, so pass only literals it accepts, with a decimal
// comma as in "1,50" or without decimals as in "12".
Currency ReaisCp(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }
// A fixed moment keeps the printed bytes repeatable. Day, month, minute and second have one digit
// each, so a lost leading zero would change the output.
const QDateTime kAgoraCp(QDate(2026, 3, 5), QTime(14, 7, 9));

// The accents in the name and city matter: they send the text through the accent table chosen in
// imprimirCp. A change to any printed field here means new expected files for the receipts.
sales::EmpresaComprovante empresaCp()
{
    sales::EmpresaComprovante e;
    e.RazaoSocial = QStringLiteral("Comércio Água Limpa Ltda");
    e.Endereco = QStringLiteral("Rua das Flores, 100");
    e.Bairro = QStringLiteral("Centro");
    e.Cidade = QStringLiteral("São Paulo");
    e.UF = QStringLiteral("SP");
    e.Fone = QStringLiteral("(11)3333-4444");
    e.Email = QStringLiteral("contato@agualimpa.com");
    e.CGC = QStringLiteral("12.345.678/0001-90");
    e.Mensagem = QStringLiteral("Obrigado pela preferencia");
    return e;
}

// Quantities are negative, as the stock rows of a sale are. The goods come to 2 x 1,50 + 12,00 =
// 15,00, the figure from which the payments in the tests below are worked out.
QList<sales::ItemComprovante> itensCp()
{
    return {{QStringLiteral("0001"), QStringLiteral("Parafuso sextavado zincado 8mm"), -2, ReaisCp("1,50")},
            {QStringLiteral("0002"), QStringLiteral("Cola"), -1, ReaisCp("12")}};
}

// Runs a layout into a file and returns its bytes.
QByteArray imprimirCp(const std::function<void(ImpressaoTexto&)>& layout)
{
    // The folder and the file in it are deleted when this object goes out of scope, so the bytes
    // are read and returned by value before that.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("saida.txt"));
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns the bytes.
    EXPECT_TRUE(ImprimirTexto(arquivo, nullptr, TabelaAcentos::Pares16, layout));
    QFile f(arquivo);
    // A file that cannot be opened gives the same empty array as one with nothing printed in it.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QByteArray esperadoCp(const char* nome)
{
    // TEST_DATA_DIR has to be a string literal from the build, because it is joined to "/" at
    // compile time.
    return dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/") + QString::fromLatin1(nome));
}

TEST(Comprovantes, Cupom54Colunas)
{
    sales::DadosCupom d;
    d.chave = QStringLiteral("000123");
    d.vendedor = QStringLiteral("João Batista");
    d.cliente = QStringLiteral("Maria Conceição");
    d.itens = itensCp();
    d.percentual = 12.5;
    d.dinheiro = ReaisCp("20");
    d.cartoes = ReaisCp("5");
    d.agora = kAgoraCp;
    EXPECT_EQ(imprimirCp([&](ImpressaoTexto& t) { sales::LayoutCupom54(t, empresaCp(), d); }), esperadoCp("Cupom54.txt"));

    // Without client, a money discount, money and cheques.
    d.cliente.clear();
    // The same record is used again, so what the first receipt set must be cleared: the percentage
    // here and the cards below. The figures balance: 15,00 less 2,00 is 13,00, paid with 10,00 in
    // money and 3,00 in cheques.
    d.percentual = 0;
    d.desconto = ReaisCp("2");
    d.dinheiro = ReaisCp("10");
    d.cheques = ReaisCp("3");
    d.cartoes = Currency();
    EXPECT_EQ(imprimirCp([&](ImpressaoTexto& t) { sales::LayoutCupom54(t, empresaCp(), d); }),
              esperadoCp("Cupom54SemCliente.txt"));
}

TEST(Comprovantes, Cupom58ColunasEReimpressao)
{
    sales::DadosCupom d;
    d.chave = QStringLiteral("000124");
    d.vendedor = QStringLiteral("João Batista");
    d.cliente = QStringLiteral("Maria Conceição");
    d.itens = itensCp();
    // Goods of 15,00 less 1,00 leave 14,00; 20,00 in money then gives the 6,00 set as change. The
    // change is given to the layout as data, so it must be kept in step when the other amounts are
    // edited.
    d.desconto = ReaisCp("1");
    d.dinheiro = ReaisCp("20");
    d.troco = ReaisCp("6");
    d.agora = kAgoraCp;
    EXPECT_EQ(imprimirCp([&](ImpressaoTexto& t) { sales::LayoutCupom58(t, empresaCp(), d); }), esperadoCp("Cupom58.txt"));
    d.tipo = QStringLiteral("2");   // no change, a form feed at the end
    EXPECT_EQ(imprimirCp([&](ImpressaoTexto& t) { sales::LayoutCupom58(t, empresaCp(), d); }), esperadoCp("Cupom58Tipo2.txt"));

    // A fresh record, so that neither the client, the discount, the change nor the type of the
    // receipts above reaches the reprint.
    sales::DadosCupom r;
    r.chave = QStringLiteral("000125");
    r.vendedor = QStringLiteral("João Batista");
    r.itens = itensCp();
    r.dinheiro = ReaisCp("15");
    r.cartoes = ReaisCp("0,50");
    r.agora = kAgoraCp;
    EXPECT_EQ(imprimirCp([&](ImpressaoTexto& t) { sales::LayoutReimpressao58(t, empresaCp(), r); }),
              esperadoCp("Reimpressao58.txt"));
}

TEST(Comprovantes, PendenciaDuasCopiasPaginadas)
{
    sales::DadosCupomPendencia d;
    d.chave = QStringLiteral("000200");
    d.copias = 2;
    d.qtdLinhas = 31;
    d.agora = kAgoraCp;
    // A reference into d.venda, so the assignment below fills the record that is printed. The
    // values go by position and must follow the order of the fields in ClienteComprovante.
    sales::ClienteComprovante& c = d.venda.cliente;
    c = {QStringLiteral("00007"), QStringLiteral("José da Silvação Comércio de Materiais Ltda"), QStringLiteral("Silvação Materiais"),
         QStringLiteral("Av. Brasil, 2000"), QStringLiteral("Jardim América"), QStringLiteral("Campinas"), QStringLiteral("SP"),
         QStringLiteral("1932321234"), QStringLiteral("98.765.432/0001-10"), QStringLiteral("123.456.789.110")};
    d.venda.vendedor = QStringLiteral("João Batista");
    // Items run from P01 to P20 with varied figures, so a swapped or repeated line changes the
    // bytes. Item 1 has quantity -(1 % 3 + 1) = -2 at 2,25, and item 20 has -3 at 45,00.
    for (int i = 1; i <= 20; ++i)
        d.venda.itens << sales::ItemComprovante{QStringLiteral("P%1").arg(i, 2, 10, QChar(u'0')),
                                                QStringLiteral("Produto número %1").arg(i), -double(i % 3 + 1),
                                                Currency::fromCents(225 * i)};
    // Twenty items in one copy stay below qtdLinhas of 31, but the second copy brings the item
    // lines to 32 at its 12th. A counter restarted for each copy would not get that far.
    const QByteArray saida = imprimirCp([&](ImpressaoTexto& t) { sales::LayoutCupomPendencia(t, empresaCp(), d); });
    EXPECT_EQ(saida, esperadoCp("CupomPendencia.txt"));
    // The counter carries into the second copy: one page break, after its 12th line.
    EXPECT_EQ(saida.count("\x0c\r\n"), 1);

    d.copias = 0;   // the port opened and closed, nothing written
    EXPECT_TRUE(imprimirCp([&](ImpressaoTexto& t) { sales::LayoutCupomPendencia(t, empresaCp(), d); }).isEmpty());
}

TEST(Comprovantes, CarneDeTresParcelas)
{
    // The third amount has four digits before the comma, unlike the other two, so the width of the
    // amount field is tested as well.
    const QList<sales::ParcelaCarne> parcelas = {{QStringLiteral("000300-1"), QDate(2026, 4, 5), ReaisCp("50")},
                                                 {QStringLiteral("000300-2"), QDate(2026, 5, 5), ReaisCp("50")},
                                                 {QStringLiteral("000300-3"), QDate(2026, 6, 5), ReaisCp("1250,75")}};
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("carne.txt"));
    int perguntas = 0;
    QByteArray durante;
    // The callback runs while the booklet is being printed. It counts the questions and keeps a
    // copy of the file as it stands at each one, the later copy replacing the earlier.
    ASSERT_TRUE(sales::ImprimirCarne(arquivo, nullptr, QStringLiteral("Maria Conceição de Souza Albuquerque"), parcelas, [&] {
        ++perguntas;
        // The port stays open across the question: what went before is already written.
        QFile f(arquivo);
        // A second handle on a file still open for printing sees only what the printer has already
        // passed on, so text held back in a buffer would make this copy too short.
        if (f.open(QIODevice::ReadOnly)) durante = f.readAll();
    }));
    EXPECT_EQ(perguntas, 3);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saida = f.readAll();
    EXPECT_EQ(saida, esperadoCp("Carne3Parcelas.txt"));
    // Three slips of 13 lines make 39. The copy from the last question holds 26, two whole slips,
    // so the third question comes before the third slip is printed.
    EXPECT_EQ(saida.count("\r\n"), 39);
    EXPECT_EQ(durante.count("\r\n"), 26);
}

TEST(Comprovantes, PortaQueNaoAbreNaoDerruba)
{
    // Created before the call so that it catches the error message, which must name the port that
    // did not open.
    RespostasRoteirizadas respostas;
    QTemporaryDir pasta;
    // The folders nao/existe are not created, so the file cannot be opened even though the
    // temporary folder exists.
    const QString porta = pasta.filePath(QStringLiteral("nao/existe/lpt.txt"));
    int perguntas = 0;
    EXPECT_FALSE(sales::ImprimirCarne(porta, nullptr, QStringLiteral("X"),
                                      {{QStringLiteral("1"), QDate(2026, 4, 5), ReaisCp("1")}}, [&] { ++perguntas; }));
    // With the port closed there is nothing to feed paper for, so the question must not be asked
    // even once.
    EXPECT_EQ(perguntas, 0);
    EXPECT_TRUE(respostas.contem(QStringLiteral("nao/existe/lpt.txt")));
}

// Layout A: lines of the listed order with products alternating in ICMS.
sales::DadosNotaA notaACp(int linhas, int recebimentos)
{
    sales::DadosNotaA d;
    d.documento = QStringLiteral("00042");
    d.selo = QStringLiteral("000000008");
    d.hoje = QDate(2026, 3, 10);
    d.cliente = {QStringLiteral("José Cliente Comércio"), QStringLiteral("98.765.432/0001-10"), QStringLiteral("Av. Brasil, 2000"),
                 QStringLiteral("Jardim América"),         QStringLiteral("13000-000"),          QStringLiteral("Campinas"),
                 QStringLiteral("1932321234"),             QStringLiteral("SP"),                 QStringLiteral("123.456.789.110")};
    // Odd and even lines differ: the first has quantity -1 and ICMS 0, the second -2 and ICMS 18.
    // Lines taking turns this way show whether a page break loses or repeats one.
    for (int i = 0; i < linhas; ++i) {
        sales::LinhaNota l;
        l.produto = QStringLiteral("%1").arg(i + 1, 4, 10, QChar(u'0'));
        l.descricao = QStringLiteral("Produto %1").arg(i + 1);
        l.documento = QStringLiteral("NF%1").arg(i + 1, 5, 10, QChar(u'0'));
        l.quantidade = -(i % 2 + 1);
        l.preco = ReaisCp("3,50");
        l.icms = i % 2 ? 18 : 0;
        l.unidade = 1;
        // The remainder keeps the day between 1 and 28 for any number of lines: line index 45
        // gives 45 % 28 = 17, so 18 March.
        l.data = QDate(2026, 3, 1 + i % 28);
        d.linhas << l;
    }
    // Receipts fall on successive days of April with amounts 10, 20, 30 and so on. The day is i +
    // 1, so more than 30 receipts would give invalid dates.
    for (int i = 0; i < recebimentos; ++i)
        d.recebimentos << sales::RecebimentoNota{QStringLiteral("D%1").arg(i), QDate(2026, 4, i + 1),
                                                 Currency::fromInt(10 * (i + 1)), 30};
    return d;
}

TEST(NotaPendencia, LayoutAPaginas)
{
    EXPECT_EQ(imprimirCp([&](ImpressaoTexto& t) { sales::LayoutNotaA(t, notaACp(24, 7)); }),
              esperadoCp("NotaA24Linhas7Recebimentos.txt"));
    // A page takes 23 lines, as the 46 lines on two full pages below show. So 23 fills one page
    // exactly, and the 24 above are the fewest that need a second.
    EXPECT_EQ(imprimirCp([&](ImpressaoTexto& t) { sales::LayoutNotaA(t, notaACp(23, 2)); }), esperadoCp("NotaA23Linhas.txt"));
    // 46 lines: two full pages, the first saying so.
    const QByteArray saida = imprimirCp([&](ImpressaoTexto& t) { sales::LayoutNotaA(t, notaACp(46, 2)); });
    // One form feed for each page, the last included. The notice of two pages must appear only
    // once.
    EXPECT_EQ(saida.count("\x0c\r\n"), 2);
    EXPECT_EQ(saida.count("Esta nota fiscal e composta de 2 paginas"), 1);
    // QByteArray::count also counts overlapping matches, so a run of eleven asterisks would count
    // as two. The 4 therefore depends on the length of each run as well as on their number.
    EXPECT_EQ(saida.count("**********"), 4);
}

// Layout B: the issuer in Campinas, three products (the first with a long
// code and a message of three parts), receipts of 200,00 and 100,00.
sales::DadosNotaB notaBCp(bool outroEstado)
{
    // Without the flag the client is in the issuer's own city and state; with it, the changes at
    // the end of the function move the client to MG and leave one product and one receipt.
    sales::DadosNotaB d;
    d.documento = outroEstado ? QStringLiteral("00043") : QStringLiteral("00042");
    d.pedido = outroEstado ? QString() : QStringLiteral("PED-77");
    d.iss = true;
    d.hoje = QDate(2026, 3, 10);
    d.emissor = {QStringLiteral("Água Limpa Transportes Ltda"), QStringLiteral("Rua das Flores, 100"), QStringLiteral("Campinas"),
                 QStringLiteral("SP"), QStringLiteral("12.345.678/0001-90"), QStringLiteral("244.555.666.777")};
    d.cliente = {QStringLiteral("José Cliente Comércio"), QStringLiteral("98.765.432/0001-10"), QStringLiteral("Av. Brasil, 2000"),
                 QStringLiteral("Jardim América do Sul e Adjacências"), QStringLiteral("13000-000"), QStringLiteral("Campinas"),
                 QStringLiteral("1932321234"), QStringLiteral("SP"), QStringLiteral("123.456.789.110")};
    const QString mensagem = QStringLiteral("Produto isento conforme legislação estadual vigente; transporte em "
                                            "caminhão-pipa higienizado, lacre no 123.");
    // The goods are worth 10 x 8,50 = 85,00, 4 x 12,125 = 48,50 and 8 x 2,125 = 17,00. Against
    // receipts of 300,00 that leaves 166,50 after the first two products and 149,50 after all
    // three.
    d.produtos = {{QStringLiteral("AGUA-POTAVEL-01"), QStringLiteral("Água potável"), QStringLiteral("M3"), mensagem, -10, 12, 7,
                   ReaisCp("8,5")},
                  {QStringLiteral("0002"), QStringLiteral("Água mineral galão"), QStringLiteral("GALAO"), QString(), -4, 12, 7,
                   ReaisCp("12,125")},
                  {QStringLiteral("0003"), QStringLiteral("Cloro"), QStringLiteral("KG"), QString(), -8, 18, 12, ReaisCp("2,125")}};
    d.recebimentos = {{QStringLiteral("D1"), QDate(2026, 4, 9), ReaisCp("200"), 30},
                      {QStringLiteral("D2"), QDate(2026, 5, 9), ReaisCp("100"), 60}};
    if (outroEstado) {
        d.cliente.Nome = QStringLiteral("Distribuidora Mineira");
        d.cliente.Cidade = QStringLiteral("Belo Horizonte");
        d.cliente.UF = QStringLiteral("MG");
        d.cliente.Bairro = QStringLiteral("Savassi");
        d.cliente.Inscricao = QStringLiteral("062.111.222.0033");
        d.produtos = d.produtos.mid(0, 1);
        // Due on the same day as hoje and with 0 days, which makes this a sale paid at once; the
        // 30 and 60 days above make the other one a sale on credit.
        d.recebimentos = {{QStringLiteral("D1"), QDate(2026, 3, 10), ReaisCp("120"), 0}};
    }
    return d;
}

TEST(NotaPendencia, LayoutB)
{
    // Same city with ISS: the service item in every block (receipts less the
    // goods so far), two products a page, the ISS line and "A Prazo".
    EXPECT_EQ(imprimirCp([&](ImpressaoTexto& t) { sales::LayoutNotaB(t, notaBCp(false)); }),
              esperadoCp("NotaBISSMesmaCidade.txt"));
    // Another state: interstate CFOP, the other state's rate, the message in
    // four parts, no service item although ISS was chosen, the service in the
    // freight box and "A Vista".
    EXPECT_EQ(imprimirCp([&](ImpressaoTexto& t) { sales::LayoutNotaB(t, notaBCp(true)); }), esperadoCp("NotaBOutroEstado.txt"));
    // Without ISS in the issuer's city: the messages print and the ISS line is zeros.
    sales::DadosNotaB d = notaBCp(false);
    // Only the ISS choice differs from the first case, so the changes checked below come from it
    // and not from the client or the products.
    d.iss = false;
    const QByteArray saida = imprimirCp([&](ImpressaoTexto& t) { sales::LayoutNotaB(t, d); });
    EXPECT_FALSE(saida.contains("Referente ao frete"));
    // The text looked for has lost its accents in printing and stops inside the word "vigente", at
    // its 50th character, where the first part of the message ends.
    EXPECT_TRUE(saida.contains("Produto isento conforme legislacao estadual vigent"));
    EXPECT_FALSE(saida.contains("5 %"));
    // Three products at two a page still need two pages without the service item.
    EXPECT_EQ(saida.count("Esta nota fiscal e composta de 2 paginas"), 1);
}

// Gives each database a company, a product and a seller, the rows that the reading of a sale and
// the numbering look up; the tests add their own stock lines.
template <class B>
class ComprovantesBanco : public NosBancos<B> {
protected:
    void SetUp() override
    {
        NosBancos<B>::SetUp();
        // These are the last numbers used, so the next ones expected are 00042 and 000000008. Selo
        // is text with leading zeros, and its width has to survive the increment.
        this->inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", "EMPRESA"}, {"NF", 41}, {"Selo", "000000007"}});
        this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", "0001"}, {"Descricao", "PARAFUSO"}});
        this->inserir(QStringLiteral("Cad_Vendedor"), {{"Vendedor", "00012"}, {"Nome", "JOAO"}});
    }
    // Price, product, seller and date are the same for any line, so two calls with the same key
    // and client differ only in quantity and can be merged. The text literals are UTF-8, as
    // "Saída" needs.
    void linha(const char* chave, const char* cliente, double q)
    {
        this->inserir(QStringLiteral("Estoque"),
                      {{"Chave1", chave}, {"Data", QDateTime(QDate(2026, 3, 5), QTime(9, 0))}, {"Produto", "0001"},
                       {"Quantidade", q}, {"Preco", 2.5}, {"Faturado", "1"}, {"Cliente", cliente}, {"Vendedor", "00012"},
                       {"Tipo", "Saída"}});
    }
};
TYPED_TEST_SUITE(ComprovantesBanco, Bancos);

TYPED_TEST(ComprovantesBanco, CupomLeSoAsLinhasDaVenda)
{
    // A sale without client: its lines are listed, merged; another counter's open line never appears.
    this->linha("000123", "", -1);
    // Same sale, product and price as the line before, so both must come out as one item with -1 -
    // 2 = -3.
    this->linha("000123", "", -2);
    this->linha("000124", "00007", -5);
    const sales::VendaComprovante v = sales::LerVendaComprovante(this->d, QStringLiteral("000123"));
    ASSERT_EQ(v.itens.size(), 1);
    // The merged quantity keeps its negative sign; the -5 of sale 000124 would show here if the
    // reading went beyond the key.
    EXPECT_EQ(v.itens[0].qtd, -3);
    EXPECT_EQ(v.itens[0].descricao, QStringLiteral("PARAFUSO"));
    EXPECT_EQ(v.itens[0].preco, ReaisCp("2,50"));
    EXPECT_EQ(v.vendedor, QStringLiteral("JOAO"));
    EXPECT_TRUE(v.cliente.nome.isEmpty());
}

TYPED_TEST(ComprovantesBanco, NumeracaoDaNota)
{
    // A typed number is kept: only the seal advances.
    sales::NumeracaoNota n = sales::NumerarNota(this->d, nullptr, 7, QStringLiteral("F"), QStringLiteral("777"));
    // The calls in this test build on one another, since each starts from the numbers the last one
    // left. ASSERT stops here because the later figures would mean nothing after a failure.
    ASSERT_TRUE(n.ok);
    EXPECT_EQ(n.documento, QStringLiteral("777"));
    EXPECT_EQ(n.selo, QStringLiteral("000000008"));
    EXPECT_EQ(n.emissor.RazaoSocial, QStringLiteral("EMPRESA"));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT NF FROM Cad_Empresa")), 41);
    // Empty box: both advance.
    n = sales::NumerarNota(this->d, nullptr, 7, QStringLiteral("F"), QString());
    // NF goes from 41 to 42 and is printed with five digits. The seal goes from 8 to 9 because the
    // first call had already used 8.
    EXPECT_EQ(n.documento, QStringLiteral("00042"));
    EXPECT_EQ(n.selo, QStringLiteral("000000009"));
    // Profile 25 without a number: nothing advances.
    n = sales::NumerarNota(this->d, nullptr, 25, QStringLiteral("F"), QString());
    // Refused with a message and before the seal is advanced, so a refusal leaves no gap in the
    // sequence.
    EXPECT_FALSE(n.ok);
    EXPECT_EQ(n.mensagem, sales::msgpendencia::DocumentoNaoDeterminado);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Selo FROM Cad_Empresa")).toString(), QStringLiteral("000000009"));
    // Profile 25 with a number: NF is not touched.
    n = sales::NumerarNota(this->d, nullptr, 25, QStringLiteral("F"), QStringLiteral("12"));
    // This call is accepted and uses seal 000000010, while NF stays at the 42 of the second call.
    EXPECT_TRUE(n.ok);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT NF FROM Cad_Empresa")), 42);
    // Profile 14, client "T" without the second company configured: nothing advances.
    n = sales::NumerarNota(this->d, nullptr, 14, QStringLiteral("T"), QString());
    EXPECT_FALSE(n.ok);
    // Still the seal of the accepted call before it: the refusal took none.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Selo FROM Cad_Empresa")).toString(), QStringLiteral("000000010"));
}

TYPED_TEST(ComprovantesBanco, ProdutosDaNotaBSaoAsLinhasMarcadasAgrupadas)
{
    // The second product has its own unit, rates, table price and message, so the fields read from
    // the product can be told apart from those of the stock line, such as the price of 2.5.
    this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", "0002"}, {"Descricao", "PORCA"}, {"Unidade", "CX"},
                                                   {"ICMS", 18.0}, {"ICMS2", 12.0}, {"Preco_Tabela", 1.25},
                                                   {"Mensagem", "FRAGIL"}});
    auto linhaP = [this](const char* produto, const char* cliente, const char* faturado, const char* cancelado, int dia,
                         double q) {
        this->inserir(QStringLiteral("Estoque"),
                      {{"Chave1", "PENDE"}, {"Data", QDateTime(QDate(2026, 3, dia), QTime(17, 30))}, {"Produto", produto},
                       {"Quantidade", q}, {"Preco", 2.5}, {"Faturado", faturado}, {"Cliente", cliente},
                       {"Cancelado", cancelado}, {"Tipo", "Saída"}});
    };
    linhaP("0002", "00007", "2", "F", 5, -1);    // pending, not marked
    // Keys of the three lines to be marked: product 0002 on day 5 with -2, 0002 on day 6 with -3,
    // and 0001 on day 7 with -4.
    QList<qint64> chaves;
    for (int i = 0; i < 3; ++i) {
        linhaP(i == 2 ? "0001" : "0002", "00007", "2", "F", 5 + i, -(i + 2));
        // Chave2 is not given in the insert, so the highest value right after it is taken as the
        // key of the new line. This holds as long as keys rise and nothing else inserts.
        chaves << this->valor(QStringLiteral("SELECT MAX(Chave2) FROM Estoque")).toLongLong();
    }
    // Already marked but cancelled. Its quantity, like those of the next two lines, is large
    // enough to give away in the sums below which line was wrongly included.
    linhaP("0002", "00007", "P", "T", 6, -50);   // cancelled
    linhaP("0002", "00009", "P", "F", 6, -70);   // another client
    linhaP("0002", "00007", "1", "F", 6, -90);   // billed: never marked
    // A list holding a line billed meanwhile is refused whole.
    const qint64 faturada = this->valor(QStringLiteral("SELECT MAX(Chave2) FROM Estoque")).toLongLong();
    // The billed key is put last, after three that could be marked, so a routine that marked as it
    // went would leave those three behind.
    EXPECT_THROW(sales::MarcarLinhasNota(this->d, chaves + QList<qint64>{faturada}), db::Stale);
    // The 1 is the cancelled line, which was inserted as P; the three good lines must not have
    // been marked by the refused call.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = 'P' AND Cliente = '00007'")), 1);
    sales::MarcarLinhasNota(this->d, chaves);
    // The three lines now marked plus the cancelled one. The billed line keeps its 1, as the next
    // check shows.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = 'P' AND Cliente = '00007'")), 4);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '1'")), 1);

    // No dates means no limit on the period. Product 0002 adds up to -2 - 3 = -5 and 0001 to -4;
    // the unmarked, cancelled, billed and other client's lines would each change a sum.
    QList<sales::ProdutoNotaB> p = sales::LerProdutosNotaB(this->d, QStringLiteral("00007"), std::nullopt, std::nullopt);
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0].produto, QStringLiteral("0001"));
    EXPECT_DOUBLE_EQ(p[0].qtd, -4);
    EXPECT_EQ(p[1].descricao, QStringLiteral("PORCA"));
    EXPECT_DOUBLE_EQ(p[1].qtd, -5);
    EXPECT_EQ(p[1].unidade, QStringLiteral("CX"));
    EXPECT_DOUBLE_EQ(p[1].icms2, 12);
    EXPECT_EQ(p[1].precoTabela, ReaisCp("1,25"));
    EXPECT_EQ(p[1].mensagem, QStringLiteral("FRAGIL"));
    // A period counts its last day whole (the lines carry a time).
    p = sales::LerProdutosNotaB(this->d, QStringLiteral("00007"), QDate(2026, 3, 6), QDate(2026, 3, 6));
    // Of the marked lines only the one with -3 is from 6 March, at 17:30. Those of the 5th and the
    // 7th stay out, and the cancelled line of the 6th does too.
    ASSERT_EQ(p.size(), 1);
    EXPECT_DOUBLE_EQ(p[0].qtd, -3);
}

TYPED_TEST(ComprovantesBanco, DuasEstacoesNumeramAoMesmoTempo)
{
    // Two copies of this test program number invoices in the same database, five each. Separate
    // processes have their own connections and memory, so only the database can keep their numbers
    // apart.
    constexpr int kProcessos = 2, kRodadas = 5;
    // The children find the database through environment variables, which carry its type and
    // location.
    const QProcessEnvironment env = coreteste::AmbienteFilho(TypeParam::tipo, this->d.params().location);
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int i = 0; i < kProcessos; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment e = env;
        e.insert(QStringLiteral("PRADOMERIS_NOTA_RODADAS"), QString::number(kRodadas));
        p->setProcessEnvironment(e);
        // The filter makes the child run only NotaFilho.Numera. All children are started in this
        // loop before any is waited for, so that their work can overlap.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=NotaFilho.Numera")});
        ASSERT_TRUE(p->waitForStarted());
        ps.push_back(std::move(p));
    }
    // Sets drop repeated values, so two children that got the same number would leave fewer than
    // ten entries.
    QSet<QString> nfs, selos;
    for (auto& p : ps) {
        // Up to four minutes for each child, which leaves room for them to wait on one another's
        // locks.
        ASSERT_TRUE(p->waitForFinished(240000));
        const QString saida = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << saida.toStdString() << p->readAllStandardError().toStdString();
        EXPECT_FALSE(saida.contains(u"ERRO ")) << saida.toStdString();
        for (const QString& l : saida.split(u'\n')) {
            // The output also holds the test framework's own lines; only those with the prefix
            // count. "NOTA 00042 000000008" gives 00042 for the first set and 000000008 for the
            // second.
            if (!l.startsWith(u"NOTA ")) continue;
            // Trimming removes the carriage return that Windows puts at the end of each line and
            // that would otherwise stick to the seal.
            const QStringList partes = l.mid(5).trimmed().split(u' ');
            nfs.insert(partes.value(0));
            selos.insert(partes.value(1));
        }
    }
    EXPECT_EQ(nfs.size(), kProcessos * kRodadas);
    EXPECT_EQ(selos.size(), kProcessos * kRodadas);
    // Ten invoices take NF from 41 to 51. Together with the ten distinct numbers this rules out
    // both repeated and skipped ones.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT NF FROM Cad_Empresa")), 41 + kProcessos * kRodadas);
}

// Only as a child of the test above.
TEST(NotaFilho, Numera)
{
    // An ordinary run of the whole program also reaches this test, without the variable, and must
    // pass over it.
    if (qEnvironmentVariable("PRADOMERIS_NOTA_RODADAS").isEmpty()) GTEST_SKIP() << "só como processo filho";
    db::Database d(QStringLiteral("NotaFilho"));
    QString erro;
    ASSERT_TRUE(coreteste::AbrirBancoFilho(d, &erro)) << erro.toStdString();
    // A child is a new process and inherits none of the declarations made in the parent, so the
    // tables are declared again before the first numbering.
    core::DeclararTabelas();
    for (coreteste::Declaracao f : DonosDasTabelasDeVendas) f();
    const int rodadas = qEnvironmentVariableIntValue("PRADOMERIS_NOTA_RODADAS");
    for (int i = 0; i < rodadas; ++i) {
        try {
            const sales::NumeracaoNota n = sales::NumerarNota(d, nullptr, 7, QStringLiteral("F"), QString());
            // The parent reads this line by its prefix and by the space between the two values, so
            // a change of format has to be made on both sides.
            printf("NOTA %s %s\n", qPrintable(n.documento), qPrintable(n.selo));
        } catch (const db::Error& e) {
            // An error does not end the loop: the remaining rounds still run, and the parent fails
            // the test on finding this prefix.
            printf("ERRO %s\n", qPrintable(e.mensagem()));
        }
        // Output to a pipe is buffered in blocks, so each line is pushed out at once and reaches
        // the parent even if a later round crashes the child.
        fflush(stdout);
    }
}

}
