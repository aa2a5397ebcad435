#include "receivables/AtualizacaoTitulo.h"

#include "receivables/CodigosTitulo.h"

namespace receivables {

Currency ValorJuros(Currency valorTitulo, const Exact& percentual, Currency valor)
{
    return (Exact(valorTitulo) * percentual / 100 + Exact(valor)).toCurrency(2, Rounding::HalfEven);
}

qint64 AtualizacaoTitulo(db::Database& banco, const Titulo& titulo, const ParametrosJuros& p)
{
    const QString plano = p.planoContas.isEmpty() ? titulo.cliente.planoContas : p.planoContas;
    CamposTitulo c;
    for (const char* copiada : {"Chave", "Cliente", "Documento", "Cheque", "Responsavel", "Tipo", "Agencia", "Banco",
                                "Portador", "PP"})
        c.definir(QString::fromLatin1(copiada), titulo.valor(QString::fromLatin1(copiada)));
    c.definir(QStringLiteral("Emissao"), p.emissao)
        .definir(QStringLiteral("Vencimento"), p.vencimento)
        .definir(QStringLiteral("Valor"), ValorJuros(titulo.dinheiro(QStringLiteral("Valor")), p.percentual, p.valor))
        .definir(QStringLiteral("Origem"), origem::Juros)
        .definir(QStringLiteral("PlanoContas"), plano);
    return InserirTitulo(banco, c);
}

}
