#include "receivables/AjustesTitulo.h"

#include "core/LancamentoCaixa.h"
#include "core/Perfil.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/format/NumeroDigitado.h"
#include "platform/db/Transaction.h"
#include "receivables/Arredondamentos.h"
#include "receivables/AtualizacaoTitulo.h"
#include "receivables/CodigosTitulo.h"

#include <QRegularExpression>

namespace receivables {

namespace {

// An empty rate or fine counts as 0; anything else must be a number of
// its field: the rates in percent and the daily amount, four places each.
std::optional<Exact> numeroJuros(const QString& texto, const formato::CampoNumero& dominio, bool vazioZero)
{
    const formato::NumeroDigitado n = formato::LerNumeroDigitado(texto, dominio);
    if (n.vazio()) return vazioZero ? std::optional<Exact>(Exact()) : std::nullopt;
    if (n.recusado()) return std::nullopt;
    return n.valor;
}

// Cash-book origin of the rows of a title: counter-sale titles post as the
// counter does.
QString origemCaixaAjuste(const Titulo& t)
{
    return t.texto(QStringLiteral("Criador")) == criador::VendaBalcao ? QStringLiteral("PDV") : QStringLiteral("CAR");
}

Titulo tituloExistente(db::Database& banco, qint64 chave2)
{
    std::optional<Titulo> t = LerTitulo(banco, chave2);
    if (!t) throw db::Error(QStringLiteral("O título %1 não existe mais.").arg(chave2));
    return *t;
}

}

ResultadoJuros CalcularJuros(ModoJuros modo, const EntradaJuros& e)
{
    ResultadoJuros r;
    // Interest is never negative: the rate and the fine are percentages
    // (four places, three whole digits) and the daily amount an amount of
    // four places, none of them with a sign.
    formato::CampoNumero percentual = formato::Percentual();
    percentual.casas = 4;
    const std::optional<Exact> taxa = numeroJuros(e.taxa, percentual, true);
    const std::optional<Exact> multa = numeroJuros(e.multa, percentual, true);
    const std::optional<Exact> mora = numeroJuros(e.mora, formato::Dinheiro(4), false);
    if (!taxa || !multa || (modo != ModoJuros::Taxa && !mora)) {
        r.erro = !taxa    ? formato::MensagemValorInvalido(e.taxa, RotuloTaxa)
                 : !multa ? formato::MensagemValorInvalido(e.multa, RotuloMulta)
                          : formato::MensagemValorInvalido(e.mora, RotuloMora);
        return r;
    }
    // A date before the due date would charge negative interest.
    if (e.data < e.vencimento) {
        r.erro = MensagemDataAnterior;
        return r;
    }
    r.dias = e.vencimento.daysTo(e.data);
    r.multaPercentual = *multa;
    // A monthly rate in percent over 30 days; the daily amount stays exact
    // until the period's interest is taken.
    Exact diario;
    switch (modo) {
    case ModoJuros::Taxa: diario = *taxa * Exact(e.valorTitulo) / 3000; break;
    case ModoJuros::Mora: diario = *mora; break;
    case ModoJuros::TotalMora:
        diario = *mora;
        r.dias = 1;
        break;
    }
    r.diario = diario.toCurrency(arredondamento::JurosDoDialogo);
    r.periodo = (diario * r.dias).toCurrency(arredondamento::JurosDoDialogo);
    r.total = ValorJuros(e.valorTitulo, r.multaPercentual, r.periodo);
    return r;
}

void AcrescimoDesconto(db::Database& banco, qint64 chave2, const AjusteTitulo& a, const QDate& hoje)
{
    // The kind carries the sign, and the title keeps cents: what the title
    // becomes is what both cash rows say.
    if (a.valor <= Currency() || a.valor.rounded(2) != a.valor)
        throw db::Error(QStringLiteral("O valor do %1 precisa ser positivo e em centavos: %2.")
                            .arg(a.desconto ? QStringLiteral("desconto") : QStringLiteral("acréscimo"), a.valor.toPlainString(4)));
    db::Transaction tr(banco);
    db::Expect e = TitulosAbertos(banco, {chave2});
    if (a.valorVisto) e.equals(QStringLiteral("Valor"), QVariant::fromValue(*a.valorVisto));
    e.lock();
    const Titulo t = tituloExistente(banco, chave2);
    const Currency v = a.valor;
    core::LancamentoCaixa l;
    l.chave2 = t.texto(QStringLiteral("Chave"));
    l.data = hoje;
    l.competencia = t.data(QStringLiteral("Emissao"));
    l.documento = t.texto(QStringLiteral("Documento"));
    l.operacao = perfil::Ativo(67) ? QStringLiteral("18") : QStringLiteral("01");
    l.historico = (a.desconto ? core::PrefixoDesconto : core::PrefixoAcrescimo) + a.motivo + QStringLiteral(") ") +
                  t.cliente.nome;
    l.despesaEscolhida = core::DespesaAutomatica;
    l.valor = a.desconto ? v : -v;
    l.grupoEscolhido = a.centroCustos;
    l.er = t.texto(QStringLiteral("PP"));
    l.origem = origemCaixaAjuste(t);
    core::LancarCaixa(banco, l);

    core::LancamentoCaixa conta = l;
    conta.chave3 = t.chave2();
    conta.despesaEscolhida = a.planoContas;
    conta.valor = -l.valor;
    core::LancarCaixa(banco, conta);

    const Currency atual = t.dinheiro(QStringLiteral("Valor"));
    Currency novo = a.desconto ? atual - v : atual + v;
    // A remainder below half a cent leaves the title at exactly zero.
    if (novo.rounded(2).isZero()) novo = Currency();
    AtualizarTitulo(banco, t.chave2(), CamposTitulo().definir(QStringLiteral("Valor"), novo));
    tr.commit();
}

qint64 PrimeiroDevolvido(db::Database& banco, const QList<qint64>& chaves)
{
    for (qint64 k : chaves) {
        db::sql::Statement st =
            db::sql::exec(banco, QStringLiteral("SELECT Origem FROM CAReceber WHERE Chave2 = ?"), {k});
        if (st->next() && st->value(0).toString() == origem::ChequeDevolvido) return k;
    }
    return 0;
}

void DevolverCheques(db::Database& banco, const QList<qint64>& chaves, bool selecao, const DevolucaoCheque& d,
                     const std::function<void(int feitos, int total)>& aposTitulo)
{
    db::Transaction tr(banco);
    // Every title, before the first row is written: still settled and not
    // returned, as the list showed it.
    db::Expect(banco, QStringLiteral("CAReceber"))
        .keys(QStringLiteral("Chave2"), chaves)
        .notNull(QStringLiteral("Recebimento"))
        .notEquals(QStringLiteral("Origem"), origem::ChequeDevolvido)
        .lock();
    int feitos = 0;
    for (qint64 chave2 : chaves) {
        const Titulo t = tituloExistente(banco, chave2);
        const QString documento = t.texto(QStringLiteral("Documento"));
        core::LancamentoCaixa l;
        l.chave2 = t.texto(QStringLiteral("Chave"));
        l.chave3 = t.chave2();
        l.data = d.data;
        l.competencia = t.data(QStringLiteral("Emissao"));
        l.documento = QStringLiteral("CH DEV");
        l.historico = documento + QStringLiteral(" - ") + t.cliente.nome;
        if (t.nomeCliente2 != t.cliente.nome) l.historico2 = documento + QStringLiteral(" - ") + t.nomeCliente2;
        l.valor = -t.dinheiro(QStringLiteral("Valor"));
        l.operacao = d.operacao;
        l.despesaEscolhida = d.planoContas.isEmpty() ? core::DespesaAutomatica : d.planoContas;
        l.er = t.texto(QStringLiteral("PP"));
        l.origem = perfil::Ativo(67) ? QStringLiteral("CAP") : origemCaixaAjuste(t);
        core::LancarCaixa(banco, l);

        AtualizarTitulo(banco, t.chave2(), CamposTitulo().definir(QStringLiteral("Origem"), origem::ChequeDevolvido));

        CamposTitulo novo;
        for (const char* c : {"Chave", "Cliente"}) novo.definir(QString::fromLatin1(c), t.valor(QString::fromLatin1(c)));
        novo.definir(QStringLiteral("Emissao"), d.data).definir(QStringLiteral("Vencimento"), t.valor(QStringLiteral("Vencimento")));
        for (const char* c : {"Documento", "Cheque"}) novo.definir(QString::fromLatin1(c), t.valor(QString::fromLatin1(c)));
        novo.definir(QStringLiteral("Valor"), t.dinheiro(QStringLiteral("Valor")))
            .definir(QStringLiteral("Valor2"), t.valor(QStringLiteral("Valor2")));
        if (selecao) novo.definir(QStringLiteral("ComissVendedor"), t.valor(QStringLiteral("ComissVendedor")));
        for (const char* c : {"Responsavel", "Tipo"}) novo.definir(QString::fromLatin1(c), t.valor(QString::fromLatin1(c)));
        novo.definir(QStringLiteral("Origem"), origem::ChequeDevolvidoNovo);
        if (!selecao) novo.definir(QStringLiteral("Portador"), d.operacao);
        novo.definir(QStringLiteral("CGCCheque"), t.valor(QStringLiteral("CGCCheque")));
        if (!selecao) novo.definir(QStringLiteral("Criador"), criador::ChequeDevolvido);
        InserirParteDoTitulo(banco, t.chave2(), novo);
        ++feitos;
        if (aposTitulo) aposTitulo(feitos, int(chaves.size()));
    }
    tr.commit();
}

}
