// The receivables window's split, unification and origin-view handlers.
#include "core/Direitos.h"
#include "core/Perfil.h"
#include "core/RelatorioParametros.h"
#include "core/AjustesInstalacao.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"
#include "receivables/CodigosTitulo.h"
#include "receivables/Parcelamento.h"
#include "receivables/TitulosReceber.h"
#include "receivables/UCARBaixa.h"
#include "receivables/UCARUnificar.h"
#include "receivables/UParcelamento.h"
#include "receivables/URel_TitulosUnificadosCAR.h"

#include <QMdiSubWindow>

using namespace receivables;

namespace {

const QString kLegendaOrigem = QStringLiteral("CAR - título parcelado / unificado");
// The two buttons each serve two commands. entrarOrigem puts up the undo hints and sairOrigem
// brings back the ordinary ones, so the hint has to change together with m_origem.ativa.
const QString kDicaParcelar = QStringLiteral("Parcelar título");
const QString kDicaDesfazerParcelamento = QStringLiteral("Desfazer parcelamento");
const QString kDicaUnificar = QStringLiteral("Unificar títulos");
const QString kDicaDesfazerUnificacao = QStringLiteral("Desfazer unificação");
// The origin view's own conditions in the list's statement.
const QString kCondicaoGrupo = QStringLiteral("OrigemGrupo");
const QString kCondicaoFonte = QStringLiteral("OrigemFonte");
const QString kCondicaoAtivo = QStringLiteral("OrigemAtivo");
// The sources listed here are already settled: settling them again would
// post their money a second time, so "Baixar título" goes with the six.
const QStringList kBotoesForaDaOrigem = {QStringLiteral("SBVendaCredito"), QStringLiteral("SBProrrogacao"),
                                         QStringLiteral("SBPortador"),     QStringLiteral("SBCheque"),
                                         QStringLiteral("SBCancelar"),     QStringLiteral("SBDesconto"),
                                         QStringLiteral("SBBaixa")};

// A title that could not be read counts as not being a counter sale, so this test alone does not
// stop the command for it.
bool tituloDeBalcao(const std::optional<Titulo>& t)
{
    return t && t->texto(QStringLiteral("Criador")) == criador::VendaBalcao;
}

}

// In the origin view the same button undoes the split. Otherwise it checks the right, then the
// title's creator, and only then opens the split dialog.
void TFCARBaixa::SBParcelamentoClick()
{
    if (m_origem.ativa) {
        desfazerGrupo(false);
        return;
    }
    if (!acoes::Verificar(AcaoGuardada::ParcelarTitulo)) return;
    const qint64 atual = TituloAtual();
    if (atual <= 0) return;
    try {
        // Either profile lifts the refusal here, while unifying accepts only 244. With 71 on and
        // 244 off, a counter-sale title can be split but not unified.
        if (tituloDeBalcao(LerTitulo(m_banco, atual)) && !perfil::Ativo(71) && !perfil::Ativo(244)) {
            ui::ShowMessage(QStringLiteral("Não é permitido parcelar títulos emitidos em PDV."));
            return;
        }
        TFParcelamento dialogo(m_banco, atual, this, Hoje);
        // A handler placed in ExecutarParcelamento takes over running the dialog; without one it
        // runs modally. Either way the state is read from the dialog afterwards.
        if (ExecutarParcelamento) ExecutarParcelamento(dialogo);
        else dialogo.exec();
        // A dialog that neither saved nor was refused changed nothing, so the list and its
        // position stay as they are.
        if (dialogo.Gravado() || dialogo.Recusado()) Reabrir(atual);
    } catch (const ErroComMensagem& e) {
        // Told, and the list shows the title as it now stands.
        ui::ErroPadrao(e.mensagem());
        Reabrir(atual);
    }
}

// Undoes the unification in the origin view; elsewhere it runs unificarSelecao and reloads the
// list if that raised an error.
void TFCARBaixa::SBUnificarClick()
{
    if (m_origem.ativa) {
        desfazerGrupo(true);
        return;
    }
    if (!acoes::Verificar(AcaoGuardada::UnificarTitulos)) return;
    if (!ui::ExecutarAcao([&] {
        unificarSelecao();
    })) {
        Reabrir(TituloAtual());
    }
}

// Each check that fails returns normally, which SBUnificarClick takes as no error, so the list is
// not reloaded for it.
void TFCARBaixa::unificarSelecao()
{
    const qint64 atual = TituloAtual();
    if (atual <= 0) return;
    if (tituloDeBalcao(LerTitulo(m_banco, atual)) && !perfil::Ativo(244)) {
        ui::ShowMessage(QStringLiteral("Não é permitido unificar títulos emitidos em PDV."));
        return;
    }
    // The due date is asked before the selection is read. An invalid date means none was chosen
    // and ends the command.
    const QDate vencimento = EscolherVencimentoUnificacao ? EscolherVencimentoUnificacao() : EscolherVencimentoUnificado(this, Hoje);
    if (!vencimento.isValid()) return;
    const QList<qint64> titulos = Selecao();
    if (titulos.size() < 2) return;
    const QList<qint64> outros = TitulosDeOutroCliente(m_banco, titulos);
    for (int i = 0; i < outros.size(); ++i) ui::ShowMessage(QStringLiteral("Somente é possível unificar títulos de um mesmo cliente"));
    if (!outros.isEmpty()) return;

    OpcoesUnificacao opcoes;
    opcoes.hoje = Hoje;
    opcoes.mssql = config::Instalacao().TipoBancoDados == u"MSSQL";
    opcoes.perfil244 = perfil::Ativo(244);
    ResultadoUnificacao r;
    {
        // The block ends the wait cursor before the reload and the print question; r is declared
        // outside it because the group is needed for the printed list.
        ui::CursorEspera espera;
        r = UnificarTitulos(m_banco, titulos, vencimento, opcoes);
    }
    Reabrir();
    // The unification is already done at this point. Declining the print, or a print that fails,
    // does not take it back, and the success message follows in both cases.
    if (ui::Confirmar(QStringLiteral("Imprimir Títulos Unificados?"))) {
        TFRel_TitulosUnificadosCAR lista(core::DadosEmpresaRelatorio(m_banco));
        lista.Abrir(m_banco, r.grupo);
        if (ImprimirUnificados) {
            ImprimirUnificados(lista);
        } else {
            QString erro;
            if (!lista.printDirect({}, 1, &erro)) ui::ErroPadrao(erro);
        }
    }
    ui::ShowMessage(QStringLiteral("Processo realizado com sucesso"));
}

// Serves both undo buttons; unificacao selects the question, the operation and the messages. Both
// kinds check the same right. The group number comes from the current row, and zero or less means
// there is no group to undo.
void TFCARBaixa::desfazerGrupo(bool unificacao)
{
    if (!acoes::Verificar(AcaoGuardada::DesfazerParcelamento)) return;
    if (!QCAR.Active() || QCAR.IsEmpty()) return;
    const qint64 grupo = QCAR.FieldByName(QStringLiteral("Unificado")).AsInteger();
    if (grupo <= 0) return;
    // The source the view shows: the undo acts on the group as listed.
    const FonteVista vista{TituloAtual(), QCAR.FieldByName(QStringLiteral("Origem")).AsString()};
    if (!ui::Confirmar(unificacao ? QStringLiteral("Deseja desfazer a unificação?") : QStringLiteral("Deseja desfazer o parcelamento?")))
        return;
    ResultadoDesfazer r = ResultadoDesfazer::SemGrupo;
    // Undone at another workstation meanwhile: the message, then the view
    // is left for the open titles as they now stand.
    if (!ui::ExecutarAcao([&] { r = unificacao ? DesfazerUnificacao(m_banco, grupo, vista) : DesfazerParcelamento(m_banco, grupo, vista); },
                          [&] { sairOrigem(); }))
        return;
    // With settled titles in the group the origin view stays open, so the clerk can still look at
    // them.
    if (r == ResultadoDesfazer::TitulosBaixados) {
        ui::ShowMessage(unificacao ? QStringLiteral("Existem títulos baixados, a unificação não pode ser desfeita.")
                                   : QStringLiteral("Existem títulos baixados, o parcelamento não pode ser desfeito."));
        return;
    }
    // Ends without a message and leaves the view open. It is also the starting value of r, so
    // success is reported only for a result that the undo itself returned.
    if (r == ResultadoDesfazer::SemGrupo) return;
    sairOrigem();
    ui::ShowMessage(QStringLiteral("Processo realizado com sucesso"));
}

void TFCARBaixa::SBOrigemClick()
{
    ui::ExecutarAcao([&] {
        if (m_origem.ativa) sairOrigem();
        else entrarOrigem();
    });
}

// Switches the list to the sources behind the current title. Everything needed from the current
// row is read first, because abrirLista at the end replaces the rows.
void TFCARBaixa::entrarOrigem()
{
    if (!QCAR.Active() || QCAR.IsEmpty()) return;
    // The title and the view are kept for sairOrigem, which returns to exactly these two.
    m_origem.chave2 = TituloAtual();
    m_origem.visao = m_consulta.Visao();
    const qint64 grupo = QCAR.FieldByName(QStringLiteral("Unificado")).AsInteger();
    // Decides both the undo button and the sources listed. An Origem equal to origem::Unificado
    // enables SBUnificar and lists UnificadoOrigem titles; any other value leaves SBParcelamento
    // as the candidate and lists ParcialOrigem titles.
    const bool unificado = QCAR.FieldByName(QStringLiteral("Origem")).AsString() == origem::Unificado;
    m_origem.ativa = true;
    for (const QString& b : kBotoesForaDaOrigem) m_botoes.value(b)->setEnabled(false);
    m_botoes.value(QStringLiteral("SBUnificar"))->setToolTip(kDicaDesfazerUnificacao);
    m_botoes.value(QStringLiteral("SBParcelamento"))->setToolTip(kDicaDesfazerParcelamento);
    // The undo buttons work in this view whatever the view left allowed,
    // each for its own kind of group only (a split or a partial settlement
    // is not a unification); the commission right still holds under
    // profile 50.
    m_botoes.value(QStringLiteral("SBUnificar"))->setEnabled(unificado);
    // The right is looked up only when profile 50 is on. With the profile off, a group that is not
    // a unification always enables the button.
    m_botoes.value(QStringLiteral("SBParcelamento"))
        ->setEnabled(!unificado && !(perfil::Ativo(50) && !direitos::Tem(Direito::BaixaCARContratos)));
    setWindowTitle(kLegendaOrigem);
    // Inside an MDI area the frame is a separate widget with its own title. The cast gives null
    // when the window has another parent or none, and then only the window's own title changes.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->setWindowTitle(kLegendaOrigem);
    m_dbgCAR->clearSelection();
    m_consulta.DefinirVisao(VisaoCAR::Origem, LerSeparacaoCheque(m_separarCheque), Hoje);
    // Conditions are added under a name so that sairOrigem can remove exactly these three. The
    // values are passed apart from the text, one for each question mark.
    m_consulta.AdicionarCondicao(kCondicaoGrupo, QStringLiteral("CAReceber.Unificado = ?"), {grupo});
    m_consulta.AdicionarCondicao(kCondicaoFonte, QStringLiteral("CAReceber.Origem = ?"),
                                 {unificado ? origem::UnificadoOrigem : origem::ParcialOrigem});
    m_consulta.AdicionarCondicao(kCondicaoAtivo, QStringLiteral("CAReceber.Cancelado = ?"), {QStringLiteral("F")});
    m_consulta.Ordenar(m_campoLocalizar);
    abrirLista();
}

// Does nothing when the view is not active. The flag is cleared and the three conditions are
// removed before the list is read again; a condition left behind would keep restricting the
// ordinary view.
void TFCARBaixa::sairOrigem()
{
    if (!m_origem.ativa) return;
    m_origem.ativa = false;
    m_consulta.RemoverCondicao(kCondicaoGrupo);
    m_consulta.RemoverCondicao(kCondicaoFonte);
    m_consulta.RemoverCondicao(kCondicaoAtivo);
    m_consulta.DefinirVisao(m_origem.visao, LerSeparacaoCheque(m_separarCheque), Hoje);
    m_consulta.Ordenar(m_campoLocalizar);
    m_botoes.value(QStringLiteral("SBUnificar"))->setToolTip(kDicaUnificar);
    m_botoes.value(QStringLiteral("SBParcelamento"))->setToolTip(kDicaParcelar);
    aplicarAparencia(false);
    // Goes back to the title the clerk stood on when entering the view, not to the source last
    // selected in it.
    Reabrir(m_origem.chave2);
}
