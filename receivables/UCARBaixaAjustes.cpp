// The interest, addition / discount and returned-cheque commands of the
// receivables list.
#include "core/Direitos.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"
#include "receivables/AjustesTitulo.h"
#include "receivables/AtualizacaoTitulo.h"
#include "receivables/UCARBaixa.h"
#include "receivables/UCARDesconto.h"
#include "receivables/UCARJuros.h"
#include "receivables/UDevolucaoCheque.h"

#include <QItemSelectionModel>

using namespace receivables;

namespace {
const QString kProcessoRealizado = QStringLiteral("Processo realizado com sucesso.");
}

// The title and the count of interest titles are read together before the dialog opens. That count
// travels in `jurosVistos`, so the write receives what held when the user decided, not a figure
// taken afterwards.
void TFCARBaixa::SBAtualizarClick()
{
    const qint64 atual = TituloAtual();
    if (!atual) return;
    // The title as the dialog shows it, and the interest already charged on it.
    std::optional<Titulo> t;
    int jurosVistos = 0;
    if (!ui::ExecutarAcao([&] {
        t = LerTitulo(m_banco, atual);
        if (t) jurosVistos = ContarTitulosJuros(m_banco, *t);
    })) return;
    // An empty result means the title could not be read by its key; the command ends without a
    // message.
    if (!t) return;
    TFCARJuros d(m_banco, t->dinheiro(QStringLiteral("Valor")), t->data(QStringLiteral("Vencimento")), QDate::currentDate(),
                 this);
    d.exec();
    const auto& r = d.Resultado();
    // Interest zero charges nothing, the fine alone included.
    if (!r || r->juros.isZero()) return;
    ParametrosJuros p;
    p.percentual = r->multaPercentual;
    p.valor = r->juros;
    p.vencimento = r->data;
    // Empty for "Não alterar": the client's own account.
    p.planoContas = r->planoContas;
    p.jurosVistos = jurosVistos;
    const bool feito = ui::ExecutarAcao(
        [&] {
            ui::CursorEspera espera;
            AtualizacaoTitulo(m_banco, *t, p);
        },
        [&] { Reabrir(atual); });
    if (!feito) return;
    // Only the success path reaches this reload. On failure the method has already returned, and
    // reloading is left to the callback given to ExecutarAcao.
    Reabrir(atual);
    ui::ShowMessage(kProcessoRealizado);
}

// One button serves two commands, chosen by `m_visaoAberta`. Open views adjust the value of the
// current title alone, however many rows are highlighted; settled views return the cheque of one
// title or of the selection.
void TFCARBaixa::SBDescontoClick()
{
    const qint64 atual = TituloAtual();
    if (!atual) return;
    if (m_visaoAberta) {
        // The value the list shows: the adjustment starts from it.
        const Currency valorVisto = QCAR.FieldByName(QStringLiteral("Valor")).AsCurrency();
        const std::optional<AjusteInformado> a = ui::Perguntar<TFCARDesconto>(m_banco, true, this);
        if (!a) return;
        AjusteTitulo ajuste;
        ajuste.valor = a->valor;
        ajuste.motivo = a->motivo;
        // Anything but the exact text "Acréscimo", accent and capital included, counts as a
        // discount.
        ajuste.desconto = a->complemento != u"Acréscimo";
        ajuste.planoContas = a->planoContas;
        ajuste.centroCustos = a->centroCustos;
        ajuste.valorVisto = valorVisto;
        if (!ui::ExecutarAcao([&] { AcrescimoDesconto(m_banco, atual, ajuste, QDate::currentDate()); },
                              [&] { Reabrir(atual); }))
            return;
        // The adjustment concerns Valor, so when that is also the search field no title is asked
        // for: key 0 instead of `atual`. With Vencimento as the search field the adjusted title
        // becomes current again.
        Reabrir(m_campoLocalizar == u"Valor" ? 0 : atual);
        return;
    }

    if (!acoes::Verificar(AcaoGuardada::AcrescimoDescontoTitulo)) return;
    // Several highlighted rows are a selection; one is just the current title.
    const bool selecao = m_dbgCAR->selectionModel()->selectedRows().size() > 1;
    // With three rows highlighted the list holds the three keys from Selecao; with one or none it
    // holds just `atual`.
    const QList<qint64> titulos = selecao ? Selecao() : QList<qint64>{atual};
    bool devolvido = false;
    // This check comes before the question and the dialog, so a positive answer stops the whole
    // batch with nothing written.
    if (!ui::ExecutarAcao([&] { devolvido = PrimeiroDevolvido(m_banco, titulos); })) return;
    if (devolvido) {
        ui::ShowMessage(MensagemJaDevolvido);
        return;
    }
    const QString documento = QCAR.FieldByName(QStringLiteral("Documento")).AsString();
    if (!ui::Confirmar(QStringLiteral("Deseja devolver o cheque ") + documento + QStringLiteral(" ?"))) return;
    TFDevolucaoCheque d(m_banco, QDate::currentDate(), this);
    d.exec();
    // Closing the dialog without a result ends the command before any write.
    if (!d.Resultado()) return;
    const bool feito = ui::ExecutarAcao(
        [&] {
            ui::CursorEspera espera;
            DevolverCheques(m_banco, titulos, selecao, *d.Resultado());
        },
        [&] { Reabrir(atual); });
    if (!feito) return;
    // Unlike the adjustment above, a single returned cheque stays current even when Valor is the
    // search field; only a selection drops the position.
    Reabrir(selecao && m_campoLocalizar == u"Valor" ? 0 : atual);
    ui::ShowMessage(QStringLiteral("Processo realizado com sucesso"));
}
