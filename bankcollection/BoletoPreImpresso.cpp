#include "bankcollection/BoletoPreImpresso.h"

#include "bankcollection/FormularioTexto.h"

#include <cfenv>
#include <cmath>

using namespace formtexto;

namespace {

enum class GrupoPreImpresso { Outro, Caixa, Itau, Bradesco, Mercantil };

GrupoPreImpresso grupoPreImpresso(const QString& descricao)
{
    const QString m = TextoReconhecimentoBanco(descricao);
    if (m == u"CAIXA ECONôMICA FEDERAL" || m == u"CAIXA ECONOMICA FEDERAL") return GrupoPreImpresso::Caixa;
    // The capital Ú form is typed by some installations and known only here.
    if (m == u"BANCO ITAú S.A." || m == u"BANCO ITAÚ S.A.") return GrupoPreImpresso::Itau;
    if (m == u"BRADESCO") return GrupoPreImpresso::Bradesco;
    if (m == u"BR BANCO MERCANTIL SA") return GrupoPreImpresso::Mercantil;
    return GrupoPreImpresso::Outro;
}

QString dataCurtaAno2(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yy")) : QString(); }

}

Currency JurosDiariosPreImpresso(double taxaMensal, Currency valor)
{
    // nearbyint in the default rounding mode rounds halves to even, as the
    // platform's Round does.
    const auto r = static_cast<int64_t>(std::nearbyint(taxaMensal / 30.0 * 100.0));
    return (valor * r) / 10000;
}

void BoletoPreImpresso(ImpressaoTexto& s, const QString& referencia, Currency valor,
                       const ExecucaoBoletoPreImpresso& e)
{
    const TituloReceber& t = e.titulo;
    const GrupoPreImpresso g = grupoPreImpresso(e.conta.Descricao);
    const QString localPagamento = QStringLiteral("Pagavel em qualquer banco ate o vencimento");

    if (g == GrupoPreImpresso::Caixa) Brancas(s, 2);
    switch (g) {
    case GrupoPreImpresso::Itau:
    case GrupoPreImpresso::Caixa:
    case GrupoPreImpresso::Bradesco:
        s.Linha(Esq(localPagamento, 50) + Dir(DataCurta(t.Vencimento), 14));
        break;
    case GrupoPreImpresso::Mercantil:
        s.Linha(Esq(localPagamento, 50) + Dir(DataCurta(t.Vencimento), 29));
        break;
    case GrupoPreImpresso::Outro:
        s.Linha(Dir(dataCurtaAno2(t.Vencimento), 64));
        break;
    }
    s.LinhaEmBranco();
    PassoCurto(s);
    s.Linha(dataCurtaAno2(t.Emissao) + Brancos(3) + t.Documento);
    PassoCurto(s);
    s.LinhaEmBranco();
    s.Linha(Dir(Moeda(valor), g == GrupoPreImpresso::Mercantil ? 79 : 64));
    if (g != GrupoPreImpresso::Itau && g != GrupoPreImpresso::Bradesco) s.LinhaEmBranco();
    s.LinhaEmBranco();
    if (t.Taxa > 0)
        s.Linha(QStringLiteral("Apos o vencimento cobrar ") + Moeda(JurosDiariosPreImpresso(t.Taxa, valor)) +
                QStringLiteral(" ao dia"));
    else
        s.LinhaEmBranco();
    s.LinhaEmBranco();

    s.Codigo(textprint::codigo::NegritoLiga);
    s.Linha(Esq(e.empresa.MensDuplicata1, 50));
    if (e.descontoDuplicata)
        s.Linha(Esq(QStringLiteral("Desconto de ") + formato::FloatToStr(e.percentualDesconto) +
                        QStringLiteral(" % ate o vencimento"),
                    50));
    else
        s.Linha(Esq(e.empresa.MensDuplicata2, 50));
    if (!referencia.isEmpty() && referencia != t.Documento)
        s.Linha(Esq(QStringLiteral("Ref Documento(s): ") + referencia, 50));
    else
        s.Linha(Esq(e.empresa.MensDuplicata3, 50));
    s.Codigo(textprint::codigo::NegritoDesliga);
    s.LinhaEmBranco();

    const auto plano = [](const QString& x) { return Acentuacao(x, TabelaAcentos::Pares18CircunflexoA); };
    s.Linha(Esq(plano(t.Nome), 47) + t.CGC);
    s.Linha(Esq(plano(t.Endereco), 47) + t.Bairro);
    s.Linha(Esq(plano(t.CEP), 20) + Esq(plano(t.Cidade), 20) + t.UF);
    Brancas(s, 7);
}
