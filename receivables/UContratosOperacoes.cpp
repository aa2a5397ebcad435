// The contracts window's operations on its titles (see the header).
#include "receivables/UContratosOperacoes.h"

#include "core/Comandos.h"
#include "core/Configuracao.h"
#include "core/Direitos.h"
#include "core/USenha.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"
#include "receivables/EmailContratos.h"
#include "receivables/EmissaoDuplicata.h"
#include "receivables/OperacoesContratos.h"
#include "receivables/UAcompanhamentoContrato.h"
#include "receivables/UCARDesconto.h"
#include "receivables/UCARUnificar.h"
#include "receivables/UMultiplicar.h"
#include "receivables/UReciboContratos.h"

#include <QApplication>
#include <QProgressBar>

namespace receivables {

// Runs the commands on contract titles, reaching the window only through the callbacks in m_lista.
// Before it reads a key, every handler has gravarEdicao post the row being typed, and stops if
// that fails, so that the database functions work on stored data. The current key is taken before
// a dialog or a run starts, because recarregarEm needs it afterwards to stand on the same title
// once the list has been read again. The receipt alone changes nothing and does not reload.
void ComandosContratos::SBMultiplicarClick()
{
    if (!m_lista.gravarEdicao()) return;
    if (!m_lista.titulosEmAberto() || m_lista.vazia()) return;
    const qint64 primeiro = m_lista.chaveAtual();
    TFMultiplicar d(
        [this, primeiro](int n, int periodo) {
            ui::ExecutarAcao([&] {
                receivables::RepetirContrato(banco(), primeiro, n, periodo);
            });
        },
        m_lista.janela);
    m_lista.executarDialogo(d);
    // Back on the first title of the series.
    m_lista.recarregarEm(primeiro);
}

// Joins the marked titles into a new one, dated by the dialog, and leaves the list on it. The
// current title's key goes along separately from the marked ones and is also where the list
// returns when the action fails.
void ComandosContratos::SBUnificarClick()
{
    if (!m_lista.titulosEmAberto()) return;
    if (!m_lista.gravarEdicao()) return;
    if (m_lista.vazia()) return;
    if (!acoes::Verificar(AcaoGuardada::UnificarContratos)) return;
    const qint64 chaveUnificacao = m_lista.chaveAtual();
    // Only the rows marked count here, not the current one alone.
    QList<qint64> marcados;
    // marcados() falls back to the current title when no row is marked, so the grid's own count
    // decides. With 0 or 1 rows selected the list stays empty and the size test after the dialog
    // ends the command.
    if (m_lista.linhasSelecionadas() >= 2) marcados = m_lista.marcados();
    TFCARUnificar d(m_lista.janela);
    m_lista.executarDialogo(d);
    // The date is kept only by "Executar".
    if (!d.Data().isValid()) return;
    if (marcados.size() < 2) return;
    const int diferentes = receivables::ContratosDeOutroCliente(banco(), marcados);
    // The same message appears once per title counted: a result of 3 shows it three times, and
    // then nothing is unified.
    for (int i = 0; i < diferentes; ++i) ui::ShowMessage(receivables::MensagemUnificarClientesDiferentes);
    if (diferentes > 0) return;
    qint64 novo = 0;
    // novo is still 0 when the action fails, so returning here keeps the last reload from looking
    // for title 0.
    if (!ui::ExecutarAcao([&] { novo = receivables::UnificarContratos(banco(), chaveUnificacao, marcados, d.Data()); },
                          [&] { m_lista.recarregarEm(chaveUnificacao); }))
        return;
    m_lista.recarregarEm(novo);
    ui::ShowMessage(receivables::MensagemProcessoConcluido);
}

void ComandosContratos::SBDescontoClick()
{
    if (!m_lista.titulosEmAberto()) return;
    if (!m_lista.gravarEdicao()) return;
    if (m_lista.vazia()) return;
    const qint64 chave = m_lista.chaveAtual();
    // The value the grid shows: the adjustment starts from it.
    const Currency valorVisto = m_lista.valorAtual();
    // The account chosen is not booked here: none is required.
    TFCARDesconto d(banco(), false, m_lista.janela);
    m_lista.executarDialogo(d);
    if (!d.Resultado()) return;
    const AjusteInformado& a = *d.Resultado();
    // Whether this is a discount is known only after the dialog, so the right is tested here. An
    // addition passes without it.
    if (a.desconto && !acoes::Tem(AcaoGuardada::DiminuirContrato)) {
        ui::ShowMessage(receivables::MensagemDiminuirContrato);
        return;
    }
    // The result is not tested: after true or false alike the list is read again and shows the
    // stored value.
    ui::ExecutarAcao([&] { receivables::AjustarValorContrato(banco(), chave, a.valor, a.desconto, valorVisto); });
    m_lista.recarregarEm(chave);
}

// Settled titles are accepted too, as there is no test of titulosEmAberto.
void ComandosContratos::SBReciboClick()
{
    if (!m_lista.gravarEdicao()) return;
    if (m_lista.vazia()) return;
    const receivables::DadosReciboContrato dados = receivables::LerReciboContrato(banco(), m_lista.chaveAtual());
    TFReciboContratos recibo(dados, m_lista.logoComprovante());
    m_lista.imprimirRecibo(recibo);
}

void ComandosContratos::SBEMailClick()
{
    receivables::EmissaoBoletoContrato* boletos = receivables::EmissaoBoletoContratoInstalada();
    // Tested before the row is posted, so an unavailable command leaves the typing untouched.
    if (!boletos) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return;
    }
    if (!m_lista.gravarEdicao()) return;
    if (m_lista.vazia()) return;
    const qint64 atual = m_lista.chaveAtual();
    const QList<qint64> chaves = m_lista.marcados();
    // Both an unset callback and one that returns null end as a null barra, which the code below
    // tests before each use.
    QProgressBar* barra = m_lista.barraProgresso ? m_lista.barraProgresso() : nullptr;
    // The destructor clears the batch flag and hides the bar on every way out, exceptions
    // included. On the normal path it runs after recarregarEm, so that reload still happens with
    // the flag set.
    struct Lote {
        QProgressBar* barra;
        const std::function<void(bool)>& processando;
        ~Lote()
        {
            processando(false);
            if (barra) barra->hide();
        }
    } lote{barra, m_lista.processandoLote};
    m_lista.processandoLote(true);
    if (barra) {
        barra->setRange(0, int(chaves.size()));
        barra->setValue(0);
        barra->show();
    }
    receivables::AcompanhamentoEnvio acomp;
    acomp.mensagem = [](const QString& m) { ui::ShowMessage(m); };
    // Keys and clicks are held back while events are processed, so no other command can start in
    // the middle of the run.
    acomp.progresso = [barra](int feitos, int) {
        if (barra) barra->setValue(feitos);
        // The window keeps painting between two titles.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    {
        ui::CursorEspera espera;
        receivables::EnviarCobrancaContratos(banco(), *boletos, chaves, UsuarioLogado(), acomp);
    }
    m_lista.recarregarEm(atual);
}

void ComandosContratos::TMIAgendamentoClick()
{
    if (!m_lista.gravarEdicao()) return;
    if (m_lista.vazia()) return;
    const qint64 chave = m_lista.chaveAtual();
    const bool liberado = receivables::AlternarAgendamentoContrato(banco(), chave);
    m_lista.recarregarEm(chave);
    // Only a title just released is sent; one just blocked ends here, with the list already
    // showing its new state.
    if (!liberado) return;
    ui::CursorEspera espera;
    receivables::EnviarAgendamentoContrato(banco(), chave, [](const QString& m) { ui::ShowMessage(m); });
}

void ComandosContratos::Acomoanhamentodacobrana1Click()
{
    if (!m_lista.gravarEdicao()) return;
    if (m_lista.vazia()) return;
    const qint64 chave = m_lista.chaveAtual();
    TFAcompanhamentoContrato d(banco(), chave, m_lista.janela);
    // The list follows changes while the dialog is still open; the reload after it closes runs in
    // any case.
    d.AoMudarAcompanhamento = [this, chave] { m_lista.recarregarEm(chave); };
    m_lista.executarDialogo(d);
    m_lista.recarregarEm(chave);
}

}
