// The EDI invoice file: the records against their tables (a golden file of
// two sales written field by field from them), the field kinds at their
// limits, the client rules case by case, the file number of the setting,
// a failed write, and the window as a clerk uses it; on SQLite and Firebird.
#include "exchange/tests/BancoExportacao.h"

#include "core/Configuracao.h"
#include "exchange/ArquivoEdifarma.h"
#include "platform/ini/IniFile.h"
#include "exchange/UPar_Edifarma.h"
#include "platform/base/Cp1252.h"
#include "platform/testsupport/DadosTeste.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace exportacao;

namespace {

// Positions counted from 1, as the record tables give them.
QString campoEdi(const QString& registro, int de, int ate) { return registro.mid(de - 1, ate - de + 1); }

// The tax number is given with its punctuation; the header test expects it as the bare digits
// 12345678000195.
EmpresaEdifarma empresaEdi()
{
    return {QStringLiteral("12.345.678/0001-95"), QStringLiteral("SP"), QStringLiteral("110.042.490.114"),
            QStringLiteral("1"), QStringLiteral("55")};
}

// A sale of one item of 100,00 at 18 % ICMS, its sums as the reader makes them.
VendaEdifarma vendaUmItem(const QString& cliente, const QString& produto, bool st)
{
    VendaEdifarma v;
    v.Chave = QStringLiteral("000009");
    v.Documento = QStringLiteral("77");
    v.CFOP = QStringLiteral("5.405");
    v.ICMSubst = st ? QStringLiteral("T") : QStringLiteral("F");
    // This is 7,50 while 18 % of 100,00 is 18,00, so the rules test can tell which of the two a
    // client's substitution total is taken from.
    v.ICMSubstValor = Currency::fromCents(750);
    v.DescontoPer = 10;
    ItemEdifarma i;
    i.Produto = produto;
    i.Cliente = cliente;
    i.Qtd = 1;
    i.Preco = Currency::fromInt(100);
    i.ICMS = 18;
    v.itens.append(i);
    // Adds one stock row to the sale's sums. Goods going out have negative quantities there, as in
    // the database fixture below, while the item itself holds the positive 1.
    SomarEstoqueEdifarma(v, {-1, -1, i.Preco, 18, 0, 0});
    v.TotalDescontos = Exact();   // the rules' cases keep the plain base at 100,00
    return v;
}

// For amounts of zero or more: 750 becomes 15 zeros and 750. A minus sign would end up behind the
// zeros, so negative expectations are written out in the tests.
QString centavos18(qint64 c) { return QString::number(c).rightJustified(18, u'0'); }

}

TEST(RegistrosEdifarma, NumeroDoDocumentoSoDigitos)
{
    // A null campo marks a document that must be refused. The others show the digits picked out
    // and padded to six: "NF-12/3" gives 123 and then "000123", no digits at all gives zeros, and
    // six separated nines just fit.
    const struct {
        const char* documento;
        const char* campo;
    } casos[] = {{"NF-12/3", "000123"}, {"000045", "000045"}, {"ABC", "000000"}, {"", "000000"}, {"9-9-9-9-9-9", "999999"},
                 {"0001234567", nullptr}, {"1234567", nullptr}};
    for (const auto& c : casos) {
        VendaEdifarma v;
        v.Chave = QStringLiteral("000042");
        v.Documento = QString::fromLatin1(c.documento);
        if (c.campo) {
            const QStringList r = RegistrosVendaEdifarma(v, empresaEdi());
            // A sale without instalments and items still has its 01 and 04 records.
            ASSERT_EQ(r.size(), 2) << c.documento;
            EXPECT_EQ(campoEdi(r[0], 3, 8), QString::fromLatin1(c.campo)) << c.documento;
            continue;
        }
        // The message has to hold the sale's key and the document as typed, so that the sale can
        // be found.
        try {
            RegistrosVendaEdifarma(v, empresaEdi());
            ADD_FAILURE() << "documento aceito: " << c.documento;
        } catch (const Erro& e) {
            EXPECT_TRUE(e.mensagem().contains(QStringLiteral("Venda 000042"))) << e.mensagem().toStdString();
            EXPECT_TRUE(e.mensagem().contains(QString::fromLatin1(c.documento)));
        }
    }
}

TEST(RegistrosEdifarma, LarguraDosCamposMantida)
{
    // The sale has two instalments and one item, so r[0] is the sale, r[1] and r[2] the
    // instalments, r[3] the item and r[4] the totals.
    VendaEdifarma v;
    v.Chave = QStringLiteral("000003");
    v.Documento = QStringLiteral("3");
    v.Pedido = QStringLiteral("PEDIDO-COM-MAIS-DE-QUINZE");
    v.RazaoSocial = QStringLiteral("Transportadora de Cargas Pesadas e Leves do Brasil Ltda");
    v.Bruto = -1234.565;   // halves to even: -123456
    v.parcelas = {{QDate(2024, 1, 31), Currency::fromCents(-1234)}, {QDate(2024, 2, 29), Currency::fromCents(5)}};
    ItemEdifarma i;
    i.Referencia = QStringLiteral("REFERÊNCIA-MUITO-LONGA");
    i.Unidade = QStringLiteral("CAIXA");
    i.Qtd = -2.5;   // a return: halves to even
    i.Preco = Currency::fromCents(1000);
    i.Desconto = 12.5;
    v.itens = {i};
    const QStringList r = RegistrosVendaEdifarma(v, empresaEdi());
    ASSERT_EQ(r.size(), 5);
    for (const QString& registro : r) EXPECT_EQ(registro.size(), TamanhoRegistroEdifarma);
    // Positions 44 to 58 are 15 characters: longer text is cut on the right, not refused as a
    // number would be.
    EXPECT_EQ(campoEdi(r[0], 44, 58), QStringLiteral("PEDIDO-COM-MAIS"));
    EXPECT_EQ(campoEdi(r[0], 257, 291), QStringLiteral("Transportadora de Cargas Pesadas e "));
    EXPECT_EQ(campoEdi(r[0], 9, 13), QStringLiteral("1  55"));   // series and model keep their widths
    // The sign takes the first place and zeros fill up behind it, within the same 18 characters.
    EXPECT_EQ(campoEdi(r[1], 21, 38), QStringLiteral("-00000000000001234"));
    EXPECT_EQ(campoEdi(r[2], 21, 38), centavos18(5));
    // The accented letter counts as one position, so the cut falls after 14 characters.
    EXPECT_EQ(campoEdi(r[3], 9, 22), QStringLiteral("REFERÊNCIA-MUI"));
    EXPECT_EQ(campoEdi(r[3], 63, 77), QStringLiteral("-00000000000002"));
    EXPECT_EQ(campoEdi(r[3], 78, 80), QStringLiteral("CAI"));
    // -2,5 times 10,00 is -25,00: the total is made from the quantity as stored, not from the -2
    // written in its own field, which would give -20,00.
    EXPECT_EQ(campoEdi(r[3], 99, 116), QStringLiteral("-00000000000002500"));
    // Two decimals without a separator: 12,5 is written as 1250.
    EXPECT_EQ(campoEdi(r[3], 245, 254), QStringLiteral("0000001250"));
    EXPECT_EQ(campoEdi(r[4], 3, 20), QStringLiteral("-00000000000123456"));
    EXPECT_EQ(campoEdi(r[4], 93, 110), QStringLiteral("-00000000000001229"));   // the instalments' sum
}

// Amounts too wide for their field stop the sale with an Erro that names the sale, the item and
// the positions; no digit is cut off.
TEST(RegistrosEdifarma, ValorQueNaoCabeParaComMensagemDaVenda)
{
    VendaEdifarma v;
    v.Chave = QStringLiteral("000005");
    v.Documento = QStringLiteral("NF 5");
    ItemEdifarma i;
    i.Qtd = 1;
    // 14 digits of cents do not fit N(14): past what an amount holds, so a
    // stored value as read back, never one the program makes.
    i.Preco = Currency::fromRaw(1000000000000LL * Currency::Scale);
    v.itens = {i};
    try {
        RegistrosVendaEdifarma(v, empresaEdi());
        ADD_FAILURE() << "o preço foi aceito";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Venda 000005 (documento \"NF 5\"): o preço do item 1")))
            << e.mensagem().toStdString();
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("posições 117 a 130")));
    }
    // A negative amount has one digit less.
    v.itens.first().Preco = Currency::fromRaw(-10000000000000LL * 100);
    // 10000000000000 has 14 digits, and the minus makes 15 characters for the 14 of positions 117
    // to 130.
    EXPECT_THROW(RegistrosVendaEdifarma(v, empresaEdi()), Erro);
    // fromCents refuses this amount by itself, which is why the case above is built with fromRaw.
    EXPECT_THROW(Currency::fromCents(-10000000000000LL), ValorForaDoLimite);
    // 13 digits and the sign fill the 14 positions exactly.
    v.itens.first().Preco = Currency::fromCents(-9999999999999LL);
    EXPECT_EQ(campoEdi(RegistrosVendaEdifarma(v, empresaEdi())[1], 117, 130), QStringLiteral("-9999999999999"));
    // Without the item, record 1 is now the instalment. Its 2147483648 cents are one more than a
    // signed 32-bit integer holds.
    v.itens.clear();
    // Cents beyond 32 bits are written whole.
    v.parcelas = {{QDate(2024, 1, 1), Currency::fromCents(2147483648LL)}};
    EXPECT_EQ(campoEdi(RegistrosVendaEdifarma(v, empresaEdi())[1], 21, 38), centavos18(2147483648LL));
}

TEST(RegistrosEdifarma, CabecalhoComAnoDoDiaENumero)
{
    const QString r = RegistroCabecalhoEdifarma(7, QDate(2031, 1, 2), empresaEdi(), QStringLiteral("11.222.333/0001-81"));
    ASSERT_EQ(r.size(), TamanhoRegistroEdifarma);
    // Record type 00, the word INVOIC, the number in four digits and the year of the given day.
    EXPECT_EQ(campoEdi(r, 1, 16), QStringLiteral("00INVOIC00072031"));
    EXPECT_EQ(campoEdi(r, 17, 51), QStringLiteral("12345678000195").leftJustified(35));
    EXPECT_EQ(campoEdi(r, 52, 86), QStringLiteral("11222333000181").leftJustified(35));
    // The rest of the record, 400 - 86 = 314 positions, is blank.
    EXPECT_EQ(campoEdi(r, 87, 400), QString(314, u' '));
    // 10000 needs five digits where the field has four.
    EXPECT_THROW(RegistroCabecalhoEdifarma(10000, QDate(2031, 1, 2), empresaEdi(), QString()), Erro);
}

TEST(RegistrosEdifarma, FatorComTodosOsDigitos)
{
    // The factor is the decimal written, and the amount is rounded once, in the field.
    const struct {
        double fator;
        const char* exato;
    } casos[] = {{0.6754071, "0.6754071"}, {1.1973926, "1.1973926"}, {-0.02, "-0.02"}, {5.68 / 100.0, "0.0568"},
                 {12.3456, "12.3456"}, {1e-20, "0"}};
    // 5.68 / 100.0 is a binary approximation and yet must come out as 0.0568; 1e-20 comes out as
    // 0.
    for (const auto& c : casos) EXPECT_EQ(FatorEdifarma(c.fator).toString(0, 12), QString::fromLatin1(c.exato)) << c.fator;
    // Not a number has no decimal form, so it must be refused.
    EXPECT_THROW(FatorEdifarma(std::nan("")), Erro);
    // An amount beyond any field is refused with the sale's message, not written.
    VendaEdifarma v;
    v.Chave = QStringLiteral("000008");
    ItemEdifarma i;
    // Quantity and price of 10^12 each multiply to 10^24, far past what a 64-bit integer holds.
    i.Qtd = 1e12;
    i.Preco = Currency::fromRaw(1000000000000LL * Currency::Scale);
    v.itens = {i};
    EXPECT_THROW(RegistrosVendaEdifarma(v, empresaEdi()), Erro);
}

// One line per client rule: the ICMS and substitution bases of the item and
// the base, ICMS and substitution totals of the sale, for an item of 100,00
// at 18 %, a discount of 10 % and a substitution ICMS of 7,50.
TEST(RegistrosEdifarma, RegrasDosClientes)
{
    // The 36 zeros are the base and the ICMS of 18 positions each; with "S  " they fill the 39
    // positions from 192 to 230.
    const QString zerosST = QString(36, u'0') + QStringLiteral("S  ");
    const auto totaisST = [](qint64 base, qint64 icms) { return centavos18(base) + centavos18(icms) + QStringLiteral("S  "); };
    // Expected amounts are in cents. 6754 and 11974 agree with 100,00 times the factors 0,6754071
    // and 1,1973926 of the test above, and 1377 is 18 % of 7648, that is 1376,64 rounded. For 0062
    // the item's bases follow the substitution flag but the sale's base does not. For 0064 without
    // substitution the product decides: 0050 has a substitution base and 0089 has none.
    const struct Caso {
        const char* cliente;
        const char* produto;
        bool st;
        qint64 baseICMS, baseST, base, icms;
        QString totaisST;
    } casos[] = {
        {"00001", "0010", false, 10000, 10000, 10000, 1800, totaisST(10000, 1800)},
        {"00001", "0010", true, 10000, 10000, 10000, 1800, totaisST(10000, 1800)},
        {"0061", "0010", true, 10000, 0, 10000, 1800, zerosST},
        {"0062", "0010", true, 6754, 11974, 7648, 1377, totaisST(11974, 750)},
        {"0062", "0010", false, 10000, 0, 7648, 1377, zerosST},
        {"0063", "0010", false, 10000, 0, 10000, 1800, zerosST},
        {"0064", "0089", true, 6754, 7546, 7648, 1377, totaisST(7546, 750)},
        {"0064", "0089", false, 10000, 0, 7648, 1377, zerosST},
        {"0064", "0050", false, 10000, 10000, 7648, 1377, totaisST(10000, 1800)},
        {"0066", "0010", false, 10000, 0, 10000, 1800, zerosST},
        {"0070", "0010", true, 10000, 0, 10000, 1800, zerosST},
        {"0071", "0010", false, 10000, 0, 10000, 1800, zerosST},
        {"0112", "0010", true, 10000, 10000, 7648, 1377, totaisST(10000, 1800)},
    };
    for (const Caso& c : casos) {
        const QString rotulo = QStringLiteral("%1 %2 %3").arg(QLatin1String(c.cliente), QLatin1String(c.produto),
                                                              c.st ? QStringLiteral("ST") : QStringLiteral("-"));
        const QStringList r = RegistrosVendaEdifarma(
            vendaUmItem(QString::fromLatin1(c.cliente), QString::fromLatin1(c.produto), c.st), empresaEdi());
        // One item and no instalments: r[1] is the item and r[2] the totals.
        ASSERT_EQ(r.size(), 3) << rotulo.toStdString();
        EXPECT_EQ(campoEdi(r[1], 165, 182), centavos18(c.baseICMS)) << rotulo.toStdString();
        EXPECT_EQ(campoEdi(r[1], 191, 208), centavos18(c.baseST)) << rotulo.toStdString();
        EXPECT_EQ(campoEdi(r[2], 114, 131), centavos18(c.base)) << rotulo.toStdString();
        EXPECT_EQ(campoEdi(r[2], 132, 149), centavos18(c.icms)) << rotulo.toStdString();
        EXPECT_EQ(campoEdi(r[2], 192, 230), c.totaisST) << rotulo.toStdString();
        // This total is 100,00 in each case: the client rules do not touch it.
        EXPECT_EQ(campoEdi(r[2], 39, 56), centavos18(10000)) << rotulo.toStdString();
    }
}

// The database of the file: a company, a client and a carrier, two sales of
// March 2024 in the file and four left out.
template <class B>
class BancoEdifarma : public BancoExportacao<B> {
protected:
    void SetUp() override
    {
        BancoExportacao<B>::SetUp();
        // A skip in the base class's SetUp ends that function alone, so it has to be tested here
        // before the database is used.
        if (this->IsSkipped()) return;
        // The working folder is shared by the whole process, so the earlier one is kept and
        // TearDown puts it back.
        anterior = config::PastaTrabalho();
        config::DefinirPastaTrabalho(trabalho.path());
        this->executar(QStringLiteral("UPDATE Cad_Empresa SET Inscricao = ?, SerieNF = ?, ModeloNF = ?"),
                       {QStringLiteral("110.042.490.114"), QStringLiteral("1"), QStringLiteral("55")});
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", "00007"}, {"Nome", "Drogaria Central"}, {"CGC", "11.222.333/0001-81"},
                       {"Observacoes", "Entregar pela manhã no depósito"}, {"Objetivo", 30.0}, {"CCorrente", "F"}});
        // The tax number is the single digit 1, which ClienteSemVendasSoCabecalhoENumeroAvanca
        // looks for in the header, followed by a blank.
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00008"}, {"Nome", "Bazar Oeste"}, {"CGC", "1"},
                                                       {"CCorrente", "F"}});
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "00010"}, {"RazaoSocial", "Transportes Ágil Ltda"},
                                                           {"CGC", "98.765.432/0001-10"}});
        this->inserir(QStringLiteral("CFOP"), {{"Chave", "01"}, {"CFOP", "5.102"}, {"Natureza", "Venda"}});
        this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", "0089"}, {"Descricao", "Analgésico"},
                                                       {"Referencia", "REF-0089"}, {"CF", "30049099"}, {"Unidade", "CAIXA"}});
        // The reference is longer than the 14 positions of its field, so the comparison with the
        // golden file covers the cut as well.
        this->inserir(QStringLiteral("Cad_Produtos"),
                      {{"Produto", "0100"}, {"Descricao", "Antitérmico"}, {"Referencia", "REF-0100-LONGA-DEMAIS"},
                       {"CF", "30.04.90"}, {"Unidade", "UN"}});
    }
    void TearDown() override
    {
        // anterior is still null when SetUp was skipped, and then there is nothing to put back.
        if (!anterior.isNull()) config::DefinirPastaTrabalho(anterior);
        BancoExportacao<B>::TearDown();
    }
    void executar(const QString& sql, const QVariantList& v) { db::sql::exec(this->d, sql, v); }

    // The defaults make a sale of client 00007 that is not cancelled; extra overrides them key by
    // key, as {"Cliente", "00008"} does for sale 000004.
    void venda(const char* chave, const char* documento, const QDateTime& emissao, bancoteste::Valores extra = {})
    {
        bancoteste::Valores v{{"Chave", chave}, {"Documento", documento}, {"Emissao", emissao}, {"Cliente", "00007"},
                              {"CFOP", "01"}, {"ICMSubst", "F"}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it) v[it.key()] = it.value();
        this->inserir(QStringLiteral("Vendas"), v);
    }
    void estoque(const char* chave, const char* tipo, const char* produto, double q, double u, const char* preco,
                 bancoteste::Valores extra = {})
    {
        // tipo is decoded as UTF-8 because values such as "Saída2" are not plain ASCII.
        bancoteste::Valores v{{"Chave1", chave}, {"Tipo", QString::fromUtf8(tipo)}, {"Produto", produto},
                              {"Quantidade", q}, {"Unidade", u}, {"Preco", QString::fromLatin1(preco)},
                              {"Cliente", "00007"}, {"Data", QDateTime(QDate(2024, 3, 5), QTime(0, 0))}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it) v[it.key()] = it.value();
        this->inserir(QStringLiteral("Estoque"), v);
    }

    // Sales 000001 and 000002 are the two that the golden file holds, so a change to their rows
    // can change what that file must contain; 000003 to 000006 each break one condition for being
    // in it.
    void fixturaDuasVendas()
    {
        venda("000001", "NF-12/3", QDateTime(QDate(2024, 3, 5), QTime(10, 0)),
              {{"Saida", QDateTime(QDate(2024, 3, 6), QTime(8, 0))}, {"Pedido", "PED-77"}, {"Frete", "CIF"},
               {"Transportador", "00010"}, {"DescontoPer", 2.0}, {"DescontoValor", 1.5}, {"Bruto", 1000.0}});
        estoque("000001", "Saída2", "0089", -10, -2, "12.3456", {{"ICMS", 18.0}, {"IPI", 5.0}, {"Desconto", 0.0},
                                                               {"Lote", "L2024-03"}});
        estoque("000001", "Saída3", "0100", -3, -1, "99.90", {{"ICMS", 0.0}, {"IPI", 0.0}, {"Desconto", 10.0}});
        // A third stock row of the sale that gets no item record of its own: the types expected in
        // the golden file test show just two 03 records for 000001.
        estoque("000001", "Saída", "0089", -1, 0, "5.00");
        // Instalments out of due order, as a user may type them.
        this->inserir(QStringLiteral("CAReceber"), {{"Chave", "000001"}, {"Vencimento", QDate(2024, 5, 5)},
                                                    {"Valor", "179.74"}, {"Cliente", "00007"}});
        this->inserir(QStringLiteral("CAReceber"), {{"Chave", "000001"}, {"Vencimento", QDate(2024, 4, 5)},
                                                    {"Valor", "200.00"}, {"Cliente", "00007"}});
        // Without instalments nor items (its only row is of an unregistered product).
        venda("000002", "15", QDateTime(QDate(2024, 3, 20), QTime(23, 59)), {{"ICMSubst", "T"}, {"Bruto", 15.0}});
        estoque("000002", "Saída", "9999", -2, -2, "7.50", {{"ICMS", 12.0}});
        // Left out: cancelled, another client, outside the period, without stock rows.
        venda("000003", "16", QDateTime(QDate(2024, 3, 21), QTime(9, 0)),
              {{"Cancelado", QDateTime(QDate(2024, 3, 22), QTime(9, 0))}});
        estoque("000003", "Saída2", "0089", -1, -1, "1.00");
        venda("000004", "17", QDateTime(QDate(2024, 3, 21), QTime(9, 0)), {{"Cliente", "00008"}});
        estoque("000004", "Saída2", "0089", -1, -1, "1.00");
        // Midnight of April 1 is the first moment after a period that ends on March 31.
        venda("000005", "18", QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
        estoque("000005", "Saída2", "0089", -1, -1, "1.00");
        venda("000006", "19", QDateTime(QDate(2024, 3, 22), QTime(9, 0)));
    }

    Destino destino()
    {
        Destino d;
        d.pasta = saida.path();
        // A fixed day, because the header holds its year and the golden file is compared byte for
        // byte.
        d.hoje = QDate(2025, 1, 15);
        return d;
    }
    QString sequencial() const
    {
        // Read from the settings file itself, with empty as the default: an empty result means
        // that no number was written.
        return IniFile(config::CaminhoArquivoIni()).ReadString(QStringLiteral("Quorel"), QStringLiteral("SequencialEdifarma"), {});
    }
    QString caminho() const { return QDir(saida.path()).filePath(NomeArquivoEdifarma); }

    // Two separate folders, so that files of the working folder do not show up in the listings of
    // the export folder.
    QTemporaryDir trabalho, saida;
    QString anterior;
    config::InstalacaoTemporaria ajustes;   // what a run writes back goes with the test
};
TYPED_TEST_SUITE(BancoEdifarma, bancoteste::Todos);

TYPED_TEST(BancoEdifarma, DuasVendasIguaisAoArquivoDosRegistros)
{
    this->fixturaDuasVendas();
    // The test database serves as both the main and the register database.
    const ResultadoEdifarma r =
        GerarEdifarma(this->d, this->d, {QStringLiteral("00007"), QDate(2024, 3, 1), QDate(2024, 3, 31)}, this->destino());
    EXPECT_EQ(r.caminho, this->caminho());
    // With no number stored the first file is 1, and the setting afterwards holds the next one, 2.
    EXPECT_EQ(r.numero, 1);
    EXPECT_EQ(r.vendas, 2);
    const QByteArray bytes = LerArquivoExportado(r.caminho);
    EXPECT_EQ(bytes, dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/Edifarma-duas-vendas.txt")));
    // Read back: record types in order, every record 400 wide.
    QStringList tipos;
    // The file ends with a line break, so the empty last part is skipped.
    for (const QString& l : cp1252::decode(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        EXPECT_EQ(l.size(), TamanhoRegistroEdifarma);
        tipos << l.left(2);
    }
    // The header, then for sale 000001 two instalments and two items between its 01 and 04; sale
    // 000002 has neither.
    EXPECT_EQ(tipos, (QStringList{"00", "01", "02", "02", "03", "03", "04", "01", "04"}));
    EXPECT_EQ(this->sequencial(), QStringLiteral("2"));
    // No temporary file may be left beside the result.
    EXPECT_EQ(QDir(this->saida.path()).entryList(QDir::Files), QStringList{NomeArquivoEdifarma});
}

TYPED_TEST(BancoEdifarma, ClienteSemVendasSoCabecalhoENumeroAvanca)
{
    this->fixturaDuasVendas();
    ASSERT_TRUE(config::Gravar(&config::AjustesInstalacao::SequencialEdifarma, QStringLiteral("41")));
    // The one sale of 00008 is in March, so this period has none. A file is still made, and it
    // still uses up number 41.
    const ResultadoEdifarma r =
        GerarEdifarma(this->d, this->d, {QStringLiteral("00008"), QDate(2024, 1, 1), QDate(2024, 2, 28)}, this->destino());
    EXPECT_EQ(r.vendas, 0);
    const QString texto = cp1252::decode(LerArquivoExportado(r.caminho));
    // One record of 400 characters and its line break.
    ASSERT_EQ(texto.size(), TamanhoRegistroEdifarma + 2);
    // 2025 is the year of the run's day in destino(), not that of the period, which is in 2024.
    EXPECT_EQ(campoEdi(texto, 1, 20), QStringLiteral("00INVOIC004120251234"));   // the company's CGC follows
    EXPECT_EQ(campoEdi(texto, 52, 53), QStringLiteral("1 "));
    EXPECT_EQ(this->sequencial(), QStringLiteral("42"));
}

TYPED_TEST(BancoEdifarma, FalhaAoGravarNaoDeixaArquivoNemAvancaNumero)
{
    this->fixturaDuasVendas();
    // An earlier file of the same name stays as it was.
    QFile antigo(this->caminho());
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("anterior");
    antigo.close();
    Destino d = this->destino();
    int escritas = 0;
    // Three writes go through and the fourth reports failure without writing, so the run breaks
    // with part of the output already handed over.
    d.gravar = [&escritas](QSaveFile& f, const QByteArray& b) { return ++escritas < 4 && f.write(b) == b.size(); };
    EXPECT_THROW(GerarEdifarma(this->d, this->d, {QStringLiteral("00007"), QDate(2024, 3, 1), QDate(2024, 3, 31)}, d),
                 Erro);
    // QSaveFile writes to a temporary file and replaces the target at commit, so an aborted run
    // leaves the old content.
    EXPECT_EQ(LerArquivoExportado(this->caminho()), QByteArray("anterior"));
    EXPECT_EQ(QDir(this->saida.path()).entryList(QDir::Files), QStringList{NomeArquivoEdifarma});
    // A failed run must not use up a number.
    EXPECT_EQ(this->sequencial(), QString());

    // A number that is not an integer stops the run before anything is written.
    ASSERT_TRUE(config::Gravar(&config::AjustesInstalacao::SequencialEdifarma, QStringLiteral("1a")));
    try {
        GerarEdifarma(this->d, this->d, {QStringLiteral("00007"), QDate(2024, 3, 1), QDate(2024, 3, 31)}, this->destino());
        ADD_FAILURE() << "número inválido aceito";
    } catch (const Erro& e) {
        // The message has to name the setting and quote its value, so that the reader knows what
        // to correct.
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("SequencialEdifarma"))) << e.mensagem().toStdString();
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("\"1a\"")));
    }
    EXPECT_EQ(LerArquivoExportado(this->caminho()), QByteArray("anterior"));
    EXPECT_EQ(this->sequencial(), QStringLiteral("1a"));
}

TYPED_TEST(BancoEdifarma, DocumentoLongoParaAntesDoArquivo)
{
    this->fixturaDuasVendas();
    // The refused document is in the second sale, so the empty folder checked below shows that the
    // records of the first were not written ahead of the check.
    this->executar(QStringLiteral("UPDATE Vendas SET Documento = ? WHERE Chave = ?"),
                   {QStringLiteral("1234567"), QStringLiteral("000002")});
    try {
        GerarEdifarma(this->d, this->d, {QStringLiteral("00007"), QDate(2024, 3, 1), QDate(2024, 3, 31)}, this->destino());
        ADD_FAILURE() << "documento de sete dígitos aceito";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("Venda 000002 (documento \"1234567\")"))) << e.mensagem().toStdString();
    }
    EXPECT_TRUE(QDir(this->saida.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(this->sequencial(), QString());
}

// The window: a sorted list with "Todos" among the names, a client chosen
// by name or by F2, "Executar", the message and the window closed.
template <class B>
class JanelaEdifarma : public BancoEdifarma<B> {
protected:
    void SetUp() override
    {
        BancoEdifarma<B>::SetUp();
        if (this->IsSkipped()) return;
        this->fixturaDuasVendas();
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00009"}, {"Nome", "Zélia Farma"}, {"CCorrente", "F"}});
        // CCorrente "T" keeps this client out of the window's list, as the items expected below
        // show.
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00011"}, {"Nome", "Conta interna"}, {"CCorrente", "T"}});
        janela = std::make_unique<TFPar_Edifarma>(this->d, this->d);
        janela->destino = [this] {
            Destino d = this->destino();
            // The window's run uses the current day, where the fixture's own destino has a fixed
            // one; the test compares the year in the header accordingly.
            d.hoje = QDate::currentDate();
            return d;
        };
    }
    void TearDown() override
    {
        // The window holds references to the test's database, so it goes before the base class
        // tears down.
        janela.reset();
        BancoEdifarma<B>::TearDown();
    }
    std::unique_ptr<TFPar_Edifarma> janela;
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(JanelaEdifarma, bancoteste::Todos);

TYPED_TEST(JanelaEdifarma, TodosPedeUmClienteEDepoisGravaOArquivo)
{
    auto& j = *this->janela;
    ASSERT_TRUE(janelateste::Abrir(j));
    EXPECT_EQ(j.windowTitle(), QStringLiteral("Parâmetros"));
    QStringList itens;
    for (int i = 0; i < j.CBCliente->count(); ++i) itens << j.CBCliente->itemText(i);
    EXPECT_EQ(itens, (QStringList{"Bazar Oeste", "Drogaria Central", "Todos", "Zélia Farma"}));
    EXPECT_EQ(j.CBCliente->currentIndex(), 0);
    EXPECT_EQ(j.DTPInicio->date(), QDate::currentDate());
    EXPECT_TRUE(j.DTPInicio->hasFocus());

    j.DTPInicio->setDate(QDate(2024, 3, 1));
    // Return moves on to the next control in the tab order.
    janelateste::tecla(j.DTPInicio, Qt::Key_Return);
    j.DTPFinal->setDate(QDate(2024, 3, 31));
    janelateste::tecla(j.DTPFinal, Qt::Key_Return);
    EXPECT_TRUE(j.CBCliente->hasFocus());
    j.CBCliente->setCurrentIndex(2);
    j.BitBtn1Click();
    EXPECT_EQ(this->respostas.textos(), QStringList{QStringLiteral("Escolha um cliente.")});
    // The window stays open, and neither a file is made nor a number used.
    EXPECT_TRUE(j.isVisible());
    EXPECT_FALSE(QFileInfo::exists(this->caminho()));
    EXPECT_EQ(this->sequencial(), QString());

    // Cleared so that the next comparison sees the messages of the second run alone.
    this->respostas.limpar();
    j.CBCliente->setCurrentIndex(1);
    janelateste::tecla(j.CBCliente, Qt::Key_Return);
    EXPECT_TRUE(j.BitBtn1->hasFocus());
    janelateste::tecla(j.BitBtn1, Qt::Key_Return);
    EXPECT_EQ(this->respostas.textos(), QStringList{QStringLiteral("Processo realizado com sucesso.")});
    EXPECT_EQ(j.result(), QDialog::Accepted);
    EXPECT_FALSE(j.isVisible());
    const QString texto = cp1252::decode(LerArquivoExportado(this->caminho()));
    // Nine line breaks: one for the header and eight for the records of the two sales.
    EXPECT_EQ(texto.count(QStringLiteral("\r\n")), 9);
    EXPECT_EQ(campoEdi(texto, 13, 16), QString::number(QDate::currentDate().year()));
    EXPECT_EQ(this->sequencial(), QStringLiteral("2"));
}

TYPED_TEST(JanelaEdifarma, F2EscolheOClienteDaConsulta)
{
    auto& j = *this->janela;
    ASSERT_TRUE(janelateste::Abrir(j));
    {
        // The lookup hands its choice back: the code and the name.
        coreteste::ComandosRegistrados consulta(
            [] {
                comandos::RegistrarConsulta(QStringLiteral("TFClientes"), [] {
                    ui::Escolha e(QStringLiteral("00009"));
                    e.nome = QStringLiteral("Zélia Farma");
                    return std::optional(e);
                });
            },
            {QStringLiteral("TFClientes")});
        // 00009 is already in the list, so the lookup selects its entry there.
        j.Clientes1->trigger();
    }
    EXPECT_EQ(j.CBCliente->currentText(), QStringLiteral("Zélia Farma"));
    EXPECT_EQ(j.CBCliente->currentData().toString(), QStringLiteral("00009"));
    {
        // Closed without a choice: the list stays as it was.
        coreteste::ComandosRegistrados nada(
            [] { comandos::RegistrarConsulta(QStringLiteral("TFClientes"), [] { return std::optional<ui::Escolha>(); }); },
            {QStringLiteral("TFClientes")});
        j.Clientes1->trigger();
    }
    EXPECT_EQ(j.CBCliente->currentData().toString(), QStringLiteral("00009"));
    // Neither a choice nor a cancelled lookup may show a message.
    EXPECT_TRUE(this->respostas.textos().isEmpty());
}
