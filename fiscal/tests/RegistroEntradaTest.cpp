// The register of entries: the tax formulas of each source, the sources read
// from a small set of documents on each back-end, runs kept apart, and the
// printout read back through pdftotext.
#include "core/testsupport/BancoAplicacao.h"
#include "fiscal/LivroFiscal.h"
#include "fiscal/RegistroEntrada.h"
#include "fiscal/URel_RegistroEntrada.h"
#include "platform/report/tests/Apoio.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <iostream>
#include <gtest/gtest.h>

using namespace fiscal;

namespace {

// The figures one register line must show. When `temICMS` is false the `icms` value is only a
// placeholder and is not compared.
struct Esperado {
    double valor, base, icms, aliquota, icmsSubst;
    bool temICMS = true;
};

// Compares with a small tolerance, because many expected values are quotients such as 1125 / 0.83.
void conferirLinhaRegistro(const LinhaLivro& l, const Esperado& e)
{
    EXPECT_NEAR(l.Valor, e.valor, 1e-6);
    EXPECT_NEAR(l.BaseCalculo, e.base, 1e-6);
    EXPECT_EQ(l.temICMS, e.temICMS);
    if (e.temICMS) { EXPECT_NEAR(l.ICMS, e.icms, 1e-6); }
    EXPECT_NEAR(l.Aliquota, e.aliquota, 1e-9);
    EXPECT_NEAR(l.ICMSSubst, e.icmsSubst, 1e-6);
}

// A purchase group of 1,000.00 goods with 100.00 IPI, 50.00 expenses and
// 200.00 import tax on a purchase whose goods total 2,000.00.
GrupoCompra compraBase(double taxa, const QString& cfop)
{
    GrupoCompra g;
    g.Documento = QStringLiteral("123");
    g.Fornecedor = QStringLiteral("00010");
    g.CFOPTexto = cfop;
    g.CodigoCFOP = QStringLiteral("01");
    g.ST = QStringLiteral("000");
    g.Aliquota = taxa;
    g.ValorTotal = 1000;
    g.ValorIPI = 100;
    // The rate as a percentage of the 1,000.00 of goods: 18 gives 180.00.
    g.ValorICMS = taxa * 10;
    g.DespesasAcessorias = 50;
    g.II = 200;
    // The group is half of the purchase, so it takes half of the expenses and of the import tax.
    // Zero here switches both shares off.
    g.TotalMercadorias = 2000;
    return g;
}

}

// Each case changes one thing in the base group: the CFOP, the rate, a profile, the supplier, a
// reduction or the CST. The value, base and ICMS expected then show which branch was taken.
TEST(FormulasRegistroEntrada, GruposDeCompra)
{
    struct Caso {
        const char* nome;
        GrupoCompra g;
        OpcoesRegistro o;
        Esperado e;
    };
    OpcoesRegistro nf69;
    nf69.nf69 = true;
    OpcoesRegistro nf78;
    nf78.nf78 = true;
    OpcoesRegistro nf244;
    nf244.nf244 = true;

    std::vector<Caso> casos;
    // Import-tax share 200 / 2000 * 1000 = 100; expenses share 25.
    casos.push_back({"taxa 0", compraBase(0, "3.101"), {}, {1200, 0, 0, 0, 0, false}});
    // The value is 1000 + 100 IPI + 100 import-tax share = 1200. The base at this rate is 1000 +
    // 100 IPI + 25 expenses = 1125, divided by 0.83 and not by 0.95, which gives 1355.42 and an
    // ICMS of 67.77.
    casos.push_back({"taxa 5 na lista divide por 0,83", compraBase(5, "3.101"), {},
                     {1200, 1125 / 0.83, 5 * (1125 / 0.83) / 100, 5, 0}});
    // Here the divisor is one minus the rate, 0.82, and the expenses share stays out: 1100 / 0.82
    // = 1341.46, with ICMS 241.46.
    casos.push_back({"taxa 18 na lista", compraBase(18, "3.102"), {}, {1200, 1100 / 0.82, 18 * (1100 / 0.82) / 100, 18, 0}});
    // With a CFOP outside the list nothing is grossed up: the base is the goods, 1000, and the
    // ICMS is the 180 the group already carries.
    casos.push_back({"fora da lista: ICMS da consulta", compraBase(18, "1.102"), {}, {1200, 1000, 180, 18, 0}});
    // The profile wins over the list: 3.102 would otherwise be grossed up, as in the case of rate
    // 18 above.
    casos.push_back({"NF69: sem imposto de importação, base = mercadorias", compraBase(18, "3.102"), nf69,
                     {1100, 1000, 180, 18, 0}});
    {
        GrupoCompra g = compraBase(18, "3.102");
        // Supplier and profile must both match. Together they keep a listed CFOP on the plain base
        // of 1000; the supplier alone changes nothing.
        g.Fornecedor = QStringLiteral("292");
        casos.push_back({"fornecedor 292 com NF78", g, nf78, {1200, 1000, 180, 18, 0}});
        casos.push_back({"fornecedor 292 sem NF78", g, {}, {1200, 1100 / 0.82, 18 * (1100 / 0.82) / 100, 18, 0}});
    }
    // The same CFOP moves from the plain base to the grossed-up one when the profile is set, so
    // membership of the list depends on the options.
    casos.push_back({"5.119 fora da lista sem NF244", compraBase(18, "5.119"), {}, {1200, 1000, 180, 18, 0}});
    casos.push_back({"5.119 na lista com NF244", compraBase(18, "5.119"), nf244,
                     {1200, 1100 / 0.82, 18 * (1100 / 0.82) / 100, 18, 0}});
    {
        GrupoCompra g = compraBase(12, "1.102");
        g.temICMSReducao = true;
        // Outside the list the reduction comes off the goods, 1000 - 200 = 800, and the ICMS is
        // the reduced 96 and not the 120 of the unreduced group.
        g.ReducaoBaseCalculo = 200;
        g.ValorICMSReducao = 96;
        casos.push_back({"redução fora da lista", g, {}, {1200, 800, 96, 12, 0}});
        casos.push_back({"redução com NF69", g, nf69, {1100, 800, 96, 12, 0}});
        // Changing `g` here does not touch the cases above, since each one holds its own copy.
        // With a listed CFOP the reduced ICMS of 96 is no longer used: it is worked out again as
        // 12 % of 960 / 0.88 = 1090.91, which is 130.91.
        g.CFOPTexto = QStringLiteral("3.101");
        // r = 0.2; W = 800 + 100 - 20 + 100 - 20 = 960.
        casos.push_back({"redução na lista", g, {}, {1200, 960 / 0.88, 12 * (960 / 0.88) / 100, 12, 0}});
        // Rate 5 has its own sum here too: 800 + 100 = 900, divided by 0.83, gives a base of
        // 1084.34 and an ICMS of 54.22.
        g.Aliquota = 5;
        casos.push_back({"redução na lista à taxa 5", g, {}, {1200, 900 / 0.83, 5 * (900 / 0.83) / 100, 5, 0}});
    }
    {
        GrupoCompra g = compraBase(18, "1.102");
        // Substitution tax counts only when the CST is one of the accepted codes. With 060 it
        // raises the value from 1200 to 1350 and fills its own column; with 000 the same 150 is
        // ignored in both.
        g.ICMSubs = 150;
        g.TotalSubstituicao = 1000;
        g.ST = QStringLiteral("060");
        casos.push_back({"CST de substituição", g, {}, {1350, 1000, 180, 18, 150}});
        g.ST = QStringLiteral("000");
        casos.push_back({"CST fora das doze", g, {}, {1200, 1000, 180, 18, 0}});
    }
    {
        GrupoCompra g = compraBase(5, "3.101");
        // The shares divide by this total, so zero must yield no share instead of a division by
        // zero: the value drops to 1000 + 100 IPI = 1100, and the base before the divisor is 1100
        // as well.
        g.TotalMercadorias = 0;
        casos.push_back({"total de mercadorias 0: sem rateios", g, {}, {1100, 1100 / 0.83, 5 * (1100 / 0.83) / 100, 5, 0}});
    }
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const LinhaLivro l = LinhaDaCompra(c.g, c.o);
        conferirLinhaRegistro(l, c.e);
        EXPECT_EQ(l.Tipo, QStringLiteral("Compra"));
        EXPECT_EQ(l.ModeloNF, QStringLiteral("NF"));
    }
    // Cancellation shows in the document model, CD instead of NF.
    GrupoCompra cancelada = compraBase(18, "1.102");
    cancelada.cancelada = true;
    EXPECT_EQ(LinhaDaCompra(cancelada, {}).ModeloNF, QStringLiteral("CD"));
}

// Covers the four other sources. The objects are changed step by step between checks, so each
// expectation depends on the assignments above it and their order matters.
TEST(FormulasRegistroEntrada, FretesAlmoxarifadoEDevolucoes)
{
    OpcoesRegistro nf78;
    nf78.nf78 = true;
    // Freight of purchases.
    FreteCompra f{QStringLiteral("404"), QStringLiteral("1"), QStringLiteral("CT9"), QStringLiteral("07"),
                  QStringLiteral("1.102"), {}, 12, 112, 13.44};
    // For carrier 404 under this profile the amount is taken to hold the ICMS on top: 112 / 1.12 =
    // 100 of base and 12 of tax.
    conferirLinhaRegistro(LinhaDoFreteCompra(f, nf78), {112, 100, 12, 12, 0});
    // Without the profile the whole 112 is the base, and the tax is the 13.44 given with the
    // freight.
    conferirLinhaRegistro(LinhaDoFreteCompra(f, {}), {112, 112, 13.44, 12, 0});
    f.CFOPTexto = QStringLiteral("3.101");
    // Base and tax use different divisors for a listed CFOP: 112 / 0.88 = 127.27, but 13.44 / 0.83
    // = 16.19, so the tax is not 12 % of the base shown.
    conferirLinhaRegistro(LinhaDoFreteCompra(f, {}), {112, 112 / 0.88, 13.44 / 0.83, 12, 0});
    f.Aliquota = 0;
    // Rate zero clears the base alone. The tax still comes from the 13.44 stored in `f`, which was
    // not changed.
    conferirLinhaRegistro(LinhaDoFreteCompra(f, {}), {112, 0, 13.44 / 0.83, 0, 0});
    EXPECT_EQ(LinhaDoFreteCompra(f, {}).ModeloNF, QStringLiteral("CN"));

    // Freight of sales and of warehouse entries.
    FreteDocumento fd{QStringLiteral("404"), QStringLiteral("777"), QStringLiteral("07"), {}, 12, 112};
    // This kind of freight carries no tax amount, so the tax is worked out from the rate: 12 % of
    // 100 here, 12 % of 112 without the profile, and nothing at rate zero.
    conferirLinhaRegistro(LinhaDoFrete(fd, nf78), {112, 100, 12, 12, 0});
    conferirLinhaRegistro(LinhaDoFrete(fd, {}), {112, 112, 13.44, 12, 0});
    fd.Aliquota = 0;
    conferirLinhaRegistro(LinhaDoFrete(fd, {}), {112, 0, 0, 0, 0});

    // Warehouse entry: IPI ratio 0.1, ICMS ratio 0.18.
    GrupoAlmoxarifado a;
    a.Documento = QStringLiteral("A1");
    a.Aliquota = 18;
    a.ValorTotal = 1000;
    a.DespesasAcessorias = 100;
    a.Desconto = 50;
    a.ValorIPI = 100;
    a.ValorICMS = 180;
    a.ICMSubs = 30;
    // The discount lowers the IPI too: 1000 + 100 - 50 + (100 - 5) + 30 = 1175. The base leaves
    // out the 30 of substitution, 1145, and the ICMS is 180 + 18 on the expenses - 9 on the
    // discount = 189.
    conferirLinhaRegistro(LinhaDoAlmoxarifado(a), {1175, 1145, 189, 18, 30});
    // A reduction lowers the base by 100, to 1045, and leaves the value alone.
    a.ValorReducaoBase = 100;
    a.ValorICMSReducao = 18;
    // 180 + 18 - 9 - 18 + 100 * 50 / 100 * 0.18
    conferirLinhaRegistro(LinhaDoAlmoxarifado(a), {1175, 1045, 180, 18, 30});
    a.cancelada = true;
    EXPECT_EQ(LinhaDoAlmoxarifado(a).ModeloNF, QStringLiteral("CD"));
    // The IPI and ICMS ratios have the goods total as divisor; an entry with no value must still
    // give a finite number, not NaN or infinity.
    a.ValorTotal = 0;
    a.Aliquota = 0;
    EXPECT_TRUE(std::isfinite(LinhaDoAlmoxarifado(a).ICMS));

    // Return of a sale: the FOB freight enters the value; substitution does not.
    GrupoDevolucao d;
    // The value is 500 + 50 IPI + 30 freight = 580. The base is 500 - 100 = 400, and the ICMS is
    // 48, 12 % of that base, not the 60 held before the reduction.
    d.Documento = QStringLiteral("D1");
    d.Frete = QStringLiteral("FOB");
    d.ValorFrete = 30;
    d.Aliquota = 12;
    d.ValorTotal = 500;
    d.ValorIPI = 50;
    d.ValorICMSInt = 60;
    d.ReducaoBaseCalculo = 100;
    d.ICMSubstValor = 7;
    conferirLinhaRegistro(LinhaDaDevolucao(d), {580, 400, 48, 12, 7});
    // Any link between freight and value goes through this field: with CIF the 30 drops out and
    // 550 remains.
    d.Frete = QStringLiteral("CIF");
    EXPECT_NEAR(LinhaDaDevolucao(d).Valor, 550, 1e-9);
    EXPECT_EQ(LinhaDaDevolucao(d).Tipo, QStringLiteral("Venda"));
}

// The arguments are the value, the IPI and the substitution tax. The rate is the IPI over what is
// left after both are taken off: 120 - 10 - 10 = 100, so 10 gives 10 %.
TEST(FormulasRegistroEntrada, AliquotaIPI)
{
    EXPECT_NEAR(AliquotaIPI(110, 10, 0), 10, 1e-9);
    EXPECT_NEAR(AliquotaIPI(120, 10, 10), 10, 1e-9);
    EXPECT_EQ(AliquotaIPI(10, 10, 0), 0);   // nothing left to divide by
    // A negative remainder, here 0 - 10, gives zero just as an empty one does.
    EXPECT_EQ(AliquotaIPI(0, 10, 0), 0);
    // Compared exactly, because the result has to come out rounded to the printed decimals and not
    // merely close.
    EXPECT_EQ(AliquotaIPI(115, 15, 0), 15);        // not 15,000000000000002
    EXPECT_EQ(AliquotaIPI(100.0025, 0.0025, 0), 0);   // 0,0025 %: 0,00 printed
}

namespace {

// Fills a small database on each back-end with documents of every source, all in March 2026 except
// one sale issued in February. The amounts are round, so each line of the register can be worked
// out by hand from the rows below.
template <class B>
class RegistroEntradaBanco : public coreteste::BancoAplicacao<B> {
protected:
    RegistroEntradaBanco()
        : coreteste::BancoAplicacao<B>({stock::DeclararTabelas, sales::DeclararTabelas, fiscal::DeclararTabelasLivro})
    {
    }

    QDateTime dia(int d) const { return QDateTime(QDate(2026, 3, d), QTime(0, 0)); }

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (::testing::Test::IsSkipped()) return;
        // The base class depends on the template parameter, so its `inserir` is not found by bare
        // name; going through `t` makes the lookup work.
        auto& t = *this;
        t.inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", "TRANSPORTES TESTE LTDA"}, {"CGC", "12.345.678/0001-95"}});
        for (const auto& [cod, nome] : {std::pair{"00010", "FORNECEDOR DEZ"}, std::pair{"404", "TRANSPORTADORA 404"}})
            t.inserir(QStringLiteral("Cad_Fornecedores"),
                      {{"Fornecedor", cod}, {"RazaoSocial", nome}, {"CGC", "11.111.111/0001-11"}, {"UF", "SP"}});
        t.inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00020"}, {"Nome", "CLIENTE VINTE"}, {"UF", "MG"}});
        t.inserir(QStringLiteral("CFOP"), {{"Chave", "01"}, {"CFOP", "1.102"}, {"Natureza", "Compra"}});
        t.inserir(QStringLiteral("CFOP"), {{"Chave", "02"}, {"CFOP", "1.202"}, {"Natureza", "Devolução"}});
        t.inserir(QStringLiteral("CFOP"), {{"Chave", "03"}, {"CFOP", "1.353"}, {"Natureza", "Frete"}});
        // One incentivised product and one plain product, which is what lets the register types
        // split a single purchase.
        for (const auto& [p, inc] : {std::pair{"INC", "T"}, std::pair{"NINC", "F"}})
            t.inserir(QStringLiteral("Cad_Produtos"), {{"Produto", p}, {"IncentivoFiscal", inc}, {"Servico", "F"}});

        // A. Purchase C1: an incentivised and a plain line at 18 %.
        t.inserir(QStringLiteral("Compras"),
                  {{"Chave", "C1"}, {"Fornecedor", "00010"}, {"Documento", "1001"}, {"SerieNF", "1"},
                   {"Emissao", dia(5)}, {"ER", "T"}, {"CFOP", "01"}, {"Frete", "FOB"}, {"Transportador", "404"},
                   {"ICMSTransportador", 12.0}, {"CFOPTranportador", "03"}, {"DataFrete", dia(6)}, {"Especie", "CT55"}});
        // The two lines are worth 500.00 and 300.00, with 90.00 and 54.00 of ICMS. The last
        // argument lands in Semana, which serves as freight per unit: 10 * 2 + 10 * 1 = 30.00.
        linhaCompra("C1", "INC", 10, 50, 2.0);
        linhaCompra("C1", "NINC", 10, 30, 1.0);
        // A purchase without a number is skipped.
        t.inserir(QStringLiteral("Compras"), {{"Chave", "C2"}, {"Fornecedor", "00010"}, {"Emissao", dia(7)}, {"ER", "T"}, {"CFOP", "01"}});
        linhaCompra("C2", "NINC", 1, 10, 0);

        // C. Warehouse entries: one valid, one cancelled; F. the freight of the valid one.
        t.inserir(QStringLiteral("ProdutosAlmoxarifado"), {{"Produto", "LUVA"}});
        for (const auto& [chave, doc, cancelado] :
             {std::tuple{"A1", "2001", QVariant()}, std::tuple{"A2", "2002", QVariant(dia(9))}}) {
            // Both entries carry the same 20.00 of freight, so a register that showed two CTA
            // lines would be counting the cancelled one.
            t.inserir(QStringLiteral("EntradaAlmoxarifado"),
                      {{"Chave", chave}, {"Fornecedor", "00010"}, {"Documento", doc}, {"Chegada", dia(8)},
                       {"Cancelado", cancelado}, {"ER", "T"}, {"Frete", 20.0}, {"Transportador", "404"},
                       {"ICMSTransportador", 12.0}, {"CFOPTransportador", "03"}, {"DocTransportador", "CTA"}});
            // 4 * 25.00 = 100.00 of goods, with 18.00 of ICMS at 18 %.
            t.inserir(QStringLiteral("EstoqueAlmoxarifado"),
                      {{"Chave1", chave}, {"Tipo", "Entrada"}, {"Produto", "LUVA"}, {"Quantidade", 4.0},
                       {"Preco", 25.0}, {"ICMS", 18.0}, {"IPI", 0.0}, {"CFOP", "01"}});
        }

        // D. A return with FOB freight; E. the CIF freight of a sale dated
        // before the period, whose freight falls inside it.
        t.inserir(QStringLiteral("Vendas"),
                  {{"Chave", "V1"}, {"Documento", "3001"}, {"Cliente", "00020"}, {"Emissao", dia(10)},
                   {"Devolucao", "T"}, {"ER", "T"}, {"Frete", "FOB"}, {"ValorFrete", 15.0}});
        // 2 * 100.00 = 200.00 returned, with 24.00 of ICMS; the FOB freight of 15.00 brings the
        // value to 215.00.
        t.inserir(QStringLiteral("Estoque"),
                  {{"Chave1", "V1"}, {"Tipo", "Saída2"}, {"Produto", "NINC"}, {"Quantidade", 2.0}, {"PP", 100.0},
                   {"Desconto", 0.0}, {"ICMS", 12.0}, {"IPI", 0.0}, {"CFOP", "02"}});
        // The sale has no stock lines, so only its freight can reach the register, and it is
        // DataFrete, not Emissao, that brings it into March.
        t.inserir(QStringLiteral("Vendas"),
                  {{"Chave", "V2"}, {"Documento", "3002"}, {"Cliente", "00020"},
                   {"Emissao", QDateTime(QDate(2026, 2, 20), QTime(0, 0))}, {"Devolucao", "F"}, {"ER", "T"},
                   {"Frete", "CIF"}, {"ValorFrete", 50.0}, {"DataFrete", dia(11)}, {"Conhecimento", "CT77"},
                   {"Transportador", "404"}, {"ICMSTransportador", 12.0}, {"CFOPTransportador", "03"}});
    }

    // Adds one stock line to a purchase, always at 18 % and without discount or IPI, so its value
    // is simply quantity times price.
    void linhaCompra(const char* chave, const char* produto, double qtd, double pp, double semana)
    {
        this->inserir(QStringLiteral("Estoque"),
                      {{"Chave1", chave}, {"Tipo", "Entrada"}, {"Produto", produto}, {"Quantidade", qtd},
                       {"PP", pp}, {"Desconto", 0.0}, {"ICMS", 18.0}, {"IPI", 0.0}, {"ST", "000"},
                       {"CFOP", "01"}, {"Semana", semana}});
    }

    // The whole of March 2026 with every profile off; tests switch on what they need.
    OpcoesRegistro opcoes(TipoRegistro tipo) const
    {
        OpcoesRegistro o;
        o.inicio = QDate(2026, 3, 1);
        o.fim = QDate(2026, 3, 31);
        o.tipo = tipo;
        return o;
    }

    // Turns lines into short texts of model, document, value and ICMS in the order received, so
    // comparing the lists also checks the order of the sources.
    static QStringList resumir(const std::vector<LinhaLivro>& linhas)
    {
        QStringList r;
        for (const LinhaLivro& l : linhas)
            r << QStringLiteral("%1 %2 %3 %4").arg(l.ModeloNF, l.Documento, QString::number(l.Valor, 'f', 2),
                                                  QString::number(l.ICMS, 'f', 2));
        return r;
    }
};

TYPED_TEST_SUITE(RegistroEntradaBanco, bancoteste::Todos);

TYPED_TEST(RegistroEntradaBanco, FontesPorTipo)
{
    // Completo: both purchase lines (800), FOB freight 10*2+10*1 = 30,
    // warehouse entries (the cancelled one too), the return with its FOB
    // freight, the CIF freight of the sale and the warehouse freight.
    EXPECT_EQ(this->resumir(GerarRegistroEntrada(this->d, this->opcoes(TipoRegistro::Completo))),
              (QStringList{"NF 1001 800.00 144.00", "CN CT55 30.00 3.60", "NF 2001 100.00 18.00",
                           "CD 2002 100.00 18.00", "NF 3001 215.00 24.00", "CN CT77 50.00 6.00",
                           "CN CTA 20.00 2.40"}));
    // Of the purchase only the INC line is left. The warehouse freight appears in both partial
    // types, so the two together hold more than the complete register.
    EXPECT_EQ(this->resumir(GerarRegistroEntrada(this->d, this->opcoes(TipoRegistro::Incentivados))),
              (QStringList{"NF 1001 500.00 90.00", "CN CTA 20.00 2.40"}));
    EXPECT_EQ(this->resumir(GerarRegistroEntrada(this->d, this->opcoes(TipoRegistro::NaoIncentivados))),
              (QStringList{"NF 1001 300.00 54.00", "CN CT55 30.00 3.60", "NF 2001 100.00 18.00",
                           "CD 2002 100.00 18.00", "NF 3001 215.00 24.00", "CN CT77 50.00 6.00",
                           "CN CTA 20.00 2.40"}));
    // The 404 rule under profile 78 takes the ICMS out of the freight.
    OpcoesRegistro o = this->opcoes(TipoRegistro::Completo);
    o.nf78 = true;
    const auto linhas = GerarRegistroEntrada(this->d, o);
    // The warehouse freight is the last source read, hence `back()`. Its carrier is 404, so 20.00
    // becomes a base of 17.86.
    EXPECT_NEAR(linhas.back().BaseCalculo, 20 * 100.0 / 112, 1e-9);
    // A period that holds nothing gives nothing.
    o.inicio = o.fim = QDate(2025, 1, 1);
    EXPECT_TRUE(GerarRegistroEntrada(this->d, o).empty());
}

// Runs share the table LivroFiscal and are told apart by their execution id. Reading and
// discarding must touch only the rows of their own run, and the destructor must remove what is
// left.
TYPED_TEST(RegistroEntradaBanco, ExecucoesSeparadasEDescartadas)
{
    const auto linhas = GerarRegistroEntrada(this->d, this->opcoes(TipoRegistro::Completo));
    // Counts the rows of all runs, so it also reveals leftovers that reading through a single run
    // would hide.
    auto contar = [this] {
        const db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT COUNT(*) FROM LivroFiscal"));
        (*st).next();
        return (*st).value(0).toInt();
    };
    {
        // Both live at once on one connection, so a clash of ids would mix their rows.
        ExecucaoLivro a(this->d), b(this->d);
        EXPECT_NE(a.Id(), b.Id());
        a.Gravar(linhas);
        b.Gravar({linhas.front()});
        EXPECT_EQ(a.Ler(OrdemLivro::EmissaoDocumento).size(), linhas.size());
        ASSERT_EQ(b.Ler(OrdemLivro::Documento).size(), 1u);
        EXPECT_NEAR(b.Ler(OrdemLivro::Documento)[0].Valor, 800, 1e-9);
        // Discarding `b` must leave the rows of `a` in place, which the next check confirms.
        b.Descartar();
        EXPECT_EQ(a.Ler(OrdemLivro::EmissaoDocumento).size(), linhas.size());
    }
    // Nobody discarded `a` explicitly; its rows went when it left the scope.
    EXPECT_EQ(contar(), 0);
    // Rows a crashed run left a day ago are cleared by the next run.
    bancoteste::Inserir(this->d, QStringLiteral("LivroFiscal"),
                        {{"Execucao", "velha"}, {"Gerado", QDateTime::currentDateTime().addDays(-2)}, {"Documento", "X"}});
    // Creating the run is enough to clear the old rows, before anything is written.
    ExecucaoLivro c(this->d);
    EXPECT_EQ(contar(), 0);
}

TYPED_TEST(RegistroEntradaBanco, DoisProcessosCadaUmComSuasLinhas)
{
    // Two workstations run the register at once, each with another type;
    // each reads back exactly the rows it wrote, run after run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child finds the same back-end and the same database through these variables; without the
    // first it would skip its test.
    env.insert(QString::fromLatin1(coreteste::kTipo), TypeParam::tipo == db::Backend::Firebird ? "fb" : "sqlite");
    env.insert(QString::fromLatin1(coreteste::kLocal), this->d.params().location);
    std::vector<std::unique_ptr<QProcess>> ps;
    for (const char* tipo : {"completo", "incentivados"}) {
        auto p = std::make_unique<QProcess>();
        // Set again on each turn. The process keeps its own copy of the environment, so the first
        // child is not affected by the second value.
        env.insert(QStringLiteral("PRADOMERIS_REGISTRO_TIPO"), QString::fromLatin1(tipo));
        p->setProcessEnvironment(env);
        // The test program starts itself, limited to the one test meant for children. Both are
        // started before either is waited for, so that their runs overlap.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RegistroEntradaFilho.Executa")});
        ASSERT_TRUE(p->waitForStarted());
        ps.push_back(std::move(p));
    }
    for (auto& p : ps) {
        // The limit is four minutes per child, room for ten runs each with both competing for the
        // database.
        ASSERT_TRUE(p->waitForFinished(240000));
        const QString saida = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << saida.toStdString() << p->readAllStandardError().toStdString();
        // The exit code is not enough: a database error is caught and printed in the child, and a
        // skipped test also ends with zero. Only ten matches prove that every run succeeded.
        EXPECT_EQ(saida.count(QStringLiteral("IGUAL")), 10) << saida.toStdString();
        EXPECT_FALSE(saida.contains(QStringLiteral("DIFERENTE"))) << saida.toStdString();
    }
    // After both children end, no run may have left rows behind.
    const db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT COUNT(*) FROM LivroFiscal"));
    (*st).next();
    EXPECT_EQ((*st).value(0).toInt(), 0);
}

// The report reads its rows from the table by execution id, so they must be written first, and
// `execucao` must outlive the report because its destructor deletes them.
TYPED_TEST(RegistroEntradaBanco, ImpressaoTotaisEResumo)
{
    QTemporaryDir pasta;
    const report::DadosEmpresa empresa{QStringLiteral("TRANSPORTES TESTE LTDA"), {}, {}, {}, {},
                                       QStringLiteral("12.345.678/0001-95"), {}, {}};
    ExecucaoLivro execucao(this->d);
    std::vector<LinhaLivro> linhas = GerarRegistroEntrada(this->d, this->opcoes(TipoRegistro::Completo));
    // A row whose CFOP key is unknown prints but stays out of the summary.
    LinhaLivro orfa = linhas.front();
    // No row in CFOP has this key. With value 1 and no taxes, the line shifts the total by exactly
    // 1.00 and is easy to find.
    orfa.CFOP = QStringLiteral("99");
    orfa.Documento = QStringLiteral("9999");
    orfa.Valor = 1;
    orfa.ICMS = orfa.BaseCalculo = orfa.IPI = orfa.ICMSSubst = 0;
    linhas.push_back(orfa);
    execucao.Gravar(linhas);
    TFRel_RegistroEntrada rel(this->d, empresa, execucao.Id(), RotuloRegistro::NaoIncentivados);
    const QString pdf = pasta.filePath(QStringLiteral("r.pdf"));
    // Exporting also fills the totals and text lines that the checks below read from the report.
    ASSERT_TRUE(rel.exportPdf(pdf));
    const QString texto = apoio::textoDoPdf(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("Registro de entradas")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Produtos não incentivados")));
    EXPECT_TRUE(texto.contains(QStringLiteral("CNPJ: 12.345.678/0001-95")));
    EXPECT_TRUE(texto.contains(QStringLiteral("9999")));
    // Totals leave the cancelled entry (100.00) out: 800 + 30 + 100 + 215 + 50 + 20 + 1.
    EXPECT_TRUE(texto.contains(QStringLiteral("1.216,00"))) << texto.toStdString();
    EXPECT_EQ(rel.TotalValor, Currency::fromInt(1216));
    // Summary by CFOP text: 1.102 holds the purchase and the valid entry only.
    const QStringList textos = rel.textLines();
    // 800 of the purchase + 100 of the valid entry = 900,00; the cancelled entry would make it
    // 1.000,00.
    EXPECT_TRUE(textos.filter(QStringLiteral("1.102;Compra;900,00")).size() == 1) << textos.join(u'\n').toStdString();
    // The three freights under one CFOP: 30 + 50 + 20 = 100,00.
    EXPECT_TRUE(textos.filter(QStringLiteral("1.353;Frete;100,00")).size() == 1);
    EXPECT_TRUE(textos.filter(QStringLiteral(";1,00")).size() == 1);   // the orphan line, not in the summary
    // Prepared again (as for printing): the totals restart.
    rel.prepare();
    EXPECT_EQ(rel.TotalValor, Currency::fromInt(1216));
}

// A run with no rows written must still print one page with title, column headings and zero
// totals, and no subtitle when the label is Nenhum.
TYPED_TEST(RegistroEntradaBanco, RegistroVazio)
{
    QTemporaryDir pasta;
    ExecucaoLivro execucao(this->d);
    TFRel_RegistroEntrada rel(this->d, report::DadosEmpresa{QStringLiteral("EMPRESA")}, execucao.Id(),
                              RotuloRegistro::Nenhum);
    const QString pdf = pasta.filePath(QStringLiteral("v.pdf"));
    ASSERT_TRUE(rel.exportPdf(pdf));
    const QString texto = apoio::textoDoPdf(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("Registro de entradas")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Natureza")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Produtos não incentivados")));
    EXPECT_GE(texto.count(QStringLiteral("0,00")), 5);
    EXPECT_EQ(rel.pageCount(), 1);
}

// Run only as a child of the test above: ten runs of the register of the
// type it is given, each compared with the rows it wrote.
TEST(RegistroEntradaFilho, Executa)
{
    // In an ordinary run of the whole suite this variable is not set and the test skips itself;
    // only the parent test sets it.
    const QString tipoBanco = qEnvironmentVariable(coreteste::kTipo);
    if (tipoBanco.isEmpty()) GTEST_SKIP() << "só como processo filho";
    db::ConnectionParams p;
    p.backend = tipoBanco == u"fb" ? db::Backend::Firebird : db::Backend::SQLite;
    p.location = qEnvironmentVariable(coreteste::kLocal);
    p.user = qEnvironmentVariable("PRADOMERIS_FB_USER");
    p.password = qEnvironmentVariable("PRADOMERIS_FB_PASSWORD");
    db::Database d(QStringLiteral("TesteFilhoRegistro"));
    d.configure(p);
    QString erro;
    ASSERT_TRUE(bancoteste::Conectar(d, &erro)) << erro.toStdString();
    OpcoesRegistro o;
    o.inicio = QDate(2026, 3, 1);
    o.fim = QDate(2026, 3, 31);
    // Any other text, or none, falls back to the complete register, so the spelling must match
    // what the parent passes.
    o.tipo = qEnvironmentVariable("PRADOMERIS_REGISTRO_TIPO") == u"incentivados" ? TipoRegistro::Incentivados
                                                                                  : TipoRegistro::Completo;
    // Reading back sorts by date and document while the generator goes source by source, so both
    // sides are reduced to sorted texts before they are compared.
    const auto chave = [](const std::vector<LinhaLivro>& ls) {
        QStringList r;
        for (const LinhaLivro& l : ls) r << l.Documento + u' ' + QString::number(l.Valor, 'f', 4);
        r.sort();
        return r;
    };
    // Each round creates a run, writes, reads and destroys it, so its rows are gone before the
    // next round begins.
    for (int i = 0; i < 10; ++i) {
        // An error in one round is printed and the rest go on; the parent notices it because one
        // match is then missing from the ten.
        try {
            const std::vector<LinhaLivro> linhas = GerarRegistroEntrada(d, o);
            ExecucaoLivro execucao(d);
            execucao.Gravar(linhas);
            std::cout << (chave(execucao.Ler(OrdemLivro::EmissaoDocumento)) == chave(linhas) ? "IGUAL" : "DIFERENTE")
                      << std::endl;
        } catch (const db::Error& e) {
            std::cout << "ERRO " << e.what() << std::endl;
        }
    }
}

}
