// The amounts the exchange files compute, against an exact reference on
// many generated pairs, a third of them on a half of the cent: the tax of a service row of the services file and
// the EDI amounts (an item's value, its ICMS base by the client's factor,
// the sale's base less 5,68 %, its discount and 9,9 %). Each is worked out
// exactly and rounded once, to cents with halves to even, by the field
// that writes it.
#include "exchange/ArquivoEdifarma.h"
#include "exchange/Arredondamentos.h"
#include "exchange/ArquivosPagasRecebe.h"
#include "platform/testsupport/ReferenciaExata.h"

#include <gtest/gtest.h>

using namespace exportacao;
using namespace referencia;
namespace arred = exchange::arredondamento;

// The families of the files against the reference, a third of the cases
// on a half of the cent.
TEST(ValoresExatosArquivos, CadaFamiliaArredondaPelaRegra)
{
    const auto registrosEdi = [](Currency preco, Fator qtd, Fator desconto) {
        static const EmpresaEdifarma empresa{QStringLiteral("12.345.678/0001-95"), QStringLiteral("SP"), QString(),
                                             QStringLiteral("1"), QStringLiteral("55")};
        // One item of a sale to client "0062" under substitution.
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
        return RegistrosVendaEdifarma(venda, empresa);
    };
    // A field of 18 holds the cents the reference gives, or it is no match.
    const auto campo = [](const QString& texto) {
        bool ok = false;
        const qint64 c = texto.toLongLong(&ok);
        return ok ? int64_t(c) : INT64_MIN;
    };
    constexpr int64_t kMaiorPreco = 1000000000000LL;
    const auto edi = [&](Gerador& g, bool m, QList<Fator> outros, int registro, int posicao) {
        // Whole tens of units when a half is asked for: the factors of the
        // sale's base leave no half of a cent for most quantities.
        const Fator qtd{m && outros.size() > 1 ? 10000 * (1 + int64_t(g.rng() % 100)) : int64_t(g.rng() % 1000000) + 1, 3};
        const Fator desconto{int64_t(g.rng() % 3000), 2};   // 0 to 29,99 %
        const Fator semDesconto{100 * pot10(desconto.places) - desconto.mantissa, desconto.places + 2};
        for (Fator& f : outros)
            if (f.places < 0) f = semDesconto;
        outros.prepend(qtd);
        Currency preco = Currency::fromRaw(g.valor().raw() % kMaiorPreco);
        if (m) preco = g.metade(outros, 1, 2, preco, kMaiorPreco - 1).value_or(preco);
        const QStringList r = registrosEdi(preco, qtd, desconto);
        if (r.size() != 3) return Divergente(QStringLiteral("registros"));
        QList<Fator> fatores = outros;
        fatores.prepend(doValor(preco));
        return Caso{fatores, 1, arred::CentavosEdifarma, campo(r[registro].mid(posicao, 18)),
                    QStringLiteral("preço %1 qtd %2").arg(preco.toPlainString(4), digitado(qtd))};
    };
    const QList<FamiliaNomeada> familias = {
        {"imposto de uma linha de serviço",
         [](Gerador& g, bool m) {
             // price × 1 × rate / 100
             const Fator r = g.taxa(Currency());
             LinhaServico s;
             s.Quantidade = -1;
             s.Preco = g.valor();
             if (m) s.Preco = g.metade({r}, 100, 2, s.Preco).value_or(s.Preco);
             s.produtoEncontrado = true;
             s.Servico = QStringLiteral("T");
             s.ISS = armazenado(r);
             const ValoresServico v = CalcularServico(s);
             const QString texto = ValorContabil(v.Imposto, QLatin1Char('.')).remove(u'.');
             return Caso{{doValor(s.Preco), r}, 100, arred::ValorContabil, int64_t(texto.toLongLong()),
                         QStringLiteral("valor %1 taxa %2").arg(s.Preco.toPlainString(4), digitado(r))};
         }},
        {"EDI: valor do item", [&](Gerador& g, bool m) { return edi(g, m, {}, 1, 98); }},
        {"EDI: base do ICMS do item (× 0,6754071)", [&](Gerador& g, bool m) { return edi(g, m, {{6754071, 7}}, 1, 164); }},
        {"EDI: base da venda (− 5,68 %, − o desconto, − 9,9 %)",
         [&](Gerador& g, bool m) { return edi(g, m, {{9432, 4}, {0, -1}, {901, 3}}, 2, 113); }},
    };
    uint64_t semente = 20261217;
    for (const FamiliaNomeada& f : familias) EXPECT_TRUE(ConfereFamilia(f.gerar, 100000, semente++)) << f.nome;
}

TEST(ValoresExatosArquivos, CasosMedidos)
{
    // 12,3456 × 10 = 123,456: rounded once, to the even cent 123,46.
    ItemEdifarma i;
    i.Qtd = 10;
    i.Preco = Currency::fromRaw(123456);
    EXPECT_EQ(i.Valor().scaled(arred::CentavosEdifarma), 12346);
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
