// The amounts the exchange files compute, against an exact reference on
// many generated pairs: the tax of a service row of the services file and
// the EDI amounts (an item's value, its ICMS base by the client's factor,
// the sale's base less 5,68 %, its discount and 9,9 %). Each is worked out
// exactly and rounded once, to cents with halves to even, by the field
// that writes it.
#include "exchange/ArquivoEdifarma.h"
#include "exchange/ArquivosPagasRecebe.h"
#include "platform/testsupport/ReferenciaExata.h"

#include <gtest/gtest.h>

using namespace exportacao;
using namespace referencia;

namespace {

QString centavos(int64_t c, int largura)
{
    const QString d = QString::number(c < 0 ? -c : c);
    return (c < 0 ? QStringLiteral("-") : QString()) + d.rightJustified(c < 0 ? largura - 1 : largura, u'0');
}

}

TEST(ValoresExatosArquivos, CadaFamiliaArredondaUmaVezComoAReferencia)
{
    Gerador g(20261217);
    const EmpresaEdifarma empresa{QStringLiteral("12.345.678/0001-95"), QStringLiteral("SP"), QString(), QStringLiteral("1"),
                                  QStringLiteral("55")};
    for (int i = 0; i < 200000; ++i) {
        const Currency a = g.valor();
        const Fator r = g.taxa(a);
        SCOPED_TRACE(QStringLiteral("valor %1 taxa %2").arg(a.toPlainString(4), digitado(r)).toStdString());

        // services file: a service row's tax, price × 1 × rate / 100
        LinhaServico s;
        s.Quantidade = -1;
        s.Preco = a;
        s.produtoEncontrado = true;
        s.Servico = QStringLiteral("T");
        s.ISS = armazenado(r);
        const ValoresServico v = CalcularServico(s);
        ASSERT_EQ(ValorContabil(v.Imposto, QLatin1Char('.')),
                  ValorContabil(dinheiro({doValor(a), r}, 100, 2, Rounding::HalfEven), QLatin1Char('.')));

        // EDI: one item of a sale to client "0062" under substitution
        const Currency preco = Currency::fromRaw(a.raw() % 1000000000000LL);
        const Fator qtd{int64_t(g.rng() % 1000000) + 1, 3};
        const Fator desconto{int64_t(g.rng() % 3000), 2};   // 0 to 29,99 %
        VendaEdifarma venda;
        venda.Chave = QStringLiteral("000001");
        venda.Documento = QStringLiteral("1");
        venda.ICMSubst = QStringLiteral("T");
        venda.DescontoPer = armazenado(desconto);
        ItemEdifarma item;
        item.Cliente = QStringLiteral("0062");
        item.Qtd = armazenado(qtd);
        item.Preco = preco;
        item.ICMS = 18;
        venda.itens = {item};
        SomarEstoqueEdifarma(venda, {-armazenado(qtd), 0, preco, 18, 0, 0});
        const QStringList registros = RegistrosVendaEdifarma(venda, empresa);
        ASSERT_EQ(registros.size(), 3);
        const Fator p = doValor(preco);
        // the item's value and its ICMS base (value × 0,6754071)
        ASSERT_EQ(registros[1].mid(98, 18), centavos(arredondar({qtd, p}, 1, 2, Rounding::HalfEven), 18));
        ASSERT_EQ(registros[1].mid(164, 18), centavos(arredondar({qtd, p, {6754071, 7}}, 1, 2, Rounding::HalfEven), 18));
        // the sale's base: less 5,68 %, less the discount, less 9,9 %
        const Fator semDesconto{100 * pot10(desconto.places) - desconto.mantissa, desconto.places + 2};
        ASSERT_EQ(registros[2].mid(113, 18),
                  centavos(arredondar({qtd, p, {9432, 4}, semDesconto, {901, 3}}, 1, 2, Rounding::HalfEven), 18));
    }
}

TEST(ValoresExatosArquivos, CasosMedidos)
{
    // 12,3456 × 10 = 123,456: rounded once, to the even cent 123,46.
    ItemEdifarma i;
    i.Qtd = 10;
    i.Preco = Currency::fromRaw(123456);
    EXPECT_EQ(i.Valor().scaled(2, Rounding::HalfEven), 12346);
    // A service of 82,33 at 1,5 %: 1,23495 → 1,23.
    LinhaServico s;
    s.Quantidade = -1;
    s.Preco = Currency::fromCents(8233);
    s.Servico = QStringLiteral("F");
    s.ICMS = 1.5;
    EXPECT_EQ(ValorContabil(CalcularServico(s).Imposto, QLatin1Char('.')), QStringLiteral("1.23"));
    // A half cent goes to the even cent, as the files' amount rule says.
    s.Preco = Currency::fromCents(50);
    s.ICMS = 17;   // 0,085
    EXPECT_EQ(ValorContabil(CalcularServico(s).Imposto, QLatin1Char('.')), QStringLiteral("0.08"));
}
