// The title maintenance commands of the receivables list (see the header).
#include "receivables/UCARBaixaManutencao.h"

#include "core/AjustesInstalacao.h"
#include "core/Comandos.h"
#include "core/Direitos.h"
#include "core/Login.h"
#include "core/RelatorioParametros.h"
#include "core/USenha.h"
#include "platform/format/Formato.h"
#include "platform/report/Report.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"
#include "receivables/ImpressaoBordero.h"
#include "receivables/ManutencaoTitulos.h"
#include "receivables/UConfOperacao2.h"
#include "receivables/UConfRecebimento.h"
#include "receivables/UDeterminarCheque.h"
#include "receivables/UProrrogacao.h"
#include "receivables/UReciboCAR.h"

namespace receivables {

namespace {

// Marking and printing the bordereau compare the configured database type with this text; on any
// other type both commands return without a message.
const QString kBackendBordero = QStringLiteral("MSSQL");
const QString kProcessoRealizadoManutencao = QStringLiteral("Processo realizado com sucesso.");

}

// The column a maintenance command writes, as the selected titles hold it
// when the clerk starts it; false (with the error shown) when unreadable.
bool ComandosManutencaoCAR::lerVistos(const QList<qint64>& titulos, const QString& coluna, std::optional<ValoresVistos>& vistos)
{
    try {
        // The callers run this before they open a dialog or ask for confirmation, so the values
        // date from the moment the command was started and not from the moment the clerk answered.
        vistos = LerValoresVistos(banco(), titulos, coluna);
        return true;
    } catch (const ErroComMensagem& e) {
        // Told, and the list shows the titles as they now stand.
        ui::ErroPadrao(e.mensagem());
        m_lista.reabrir(m_lista.tituloAtual());
        return false;
    }
}

// Takes the selection, the values seen, the clerk's choice, then the write and the reload, in that
// order. Nothing has been written yet at any of the early returns.
void ComandosManutencaoCAR::SBPortadorClick()
{
    const QList<qint64> titulos = m_lista.selecao();
    if (titulos.isEmpty()) return;
    std::optional<ValoresVistos> vistos;
    if (!lerVistos(titulos, QStringLiteral("Portador"), vistos)) return;
    const std::optional<TFConfOperacao2::Resposta> escolha = ui::Perguntar<TFConfOperacao2>(banco(), m_lista.janela);
    // No operation of that description, branch and account: nothing chosen.
    if (!escolha || escolha->operacao.isEmpty()) return;
    const qint64 atual = m_lista.tituloAtual();
    // The outcome is not tested here: the list is read again after a failed change as well as
    // after a successful one. The current title is fetched beforehand, so the reload can stand on
    // it again.
    ui::ExecutarAcao([&] { AlterarPortador(banco(), titulos, escolha->operacao, escolha->planoContas, vistos); });
    m_lista.reabrir(atual);
}

// Same order of steps as SBPortadorClick, on the column Tipo. An absent answer and an empty type
// both end the command before the write.
void ComandosManutencaoCAR::Alterartipoderecebimento1Click()
{
    const QList<qint64> titulos = m_lista.selecao();
    if (titulos.isEmpty()) return;
    std::optional<ValoresVistos> vistos;
    if (!lerVistos(titulos, QStringLiteral("Tipo"), vistos)) return;
    const std::optional<QString> tipo = ui::Perguntar<TFConfRecebimento>(banco(), m_lista.janela);
    if (!tipo || tipo->isEmpty()) return;
    const qint64 atual = m_lista.tituloAtual();
    ui::ExecutarAcao([&] { AlterarTipoRecebimento(banco(), titulos, *tipo, vistos); });
    m_lista.reabrir(atual);
}

void ComandosManutencaoCAR::SBCancelarClick()
{
    const QList<qint64> titulos = m_lista.selecao();
    if (titulos.isEmpty()) return;
    std::optional<ValoresVistos> vistos;
    // Cobranca is read before the question below, so the write receives the values from before the
    // clerk was asked, however long the answer takes.
    if (!lerVistos(titulos, QStringLiteral("Cobranca"), vistos)) return;
    if (!ui::Confirmar(QStringLiteral("O processo de cancelamento da consulta não pode ser desfeito,\n"
                                      "deseja cancelar ?")))
        return;
    const qint64 atual = m_lista.tituloAtual();
    ui::ExecutarAcao([&] { CancelarCobranca(banco(), titulos, vistos); });
    m_lista.reabrir(atual);
}

// Works in two guarded steps: first the checks and the question, then the undo itself. It acts on
// the current title alone, whatever else is selected.
void ComandosManutencaoCAR::Desfazerpendencia1Click()
{
    const qint64 atual = m_lista.tituloAtual();
    if (!atual) return;
    // The lambda's own result becomes confirmado, and the false passed as second argument stands
    // in when a check fails with an error. The kind of title is tested first, so neither the right
    // nor the question comes up for a title that is not pending.
    const bool confirmado = ui::ExecutarAcao([&] {
        if (!EhPendencia(banco(), atual)) {
            ui::ShowMessage(MensagemNaoPendencia);
            return false;
        }
        return acoes::Verificar(AcaoGuardada::DesfazerPendencia) && ui::Confirmar(PerguntaEstornarPendencia);
    }, false);
    if (!confirmado) return;
    if (!ui::ExecutarAcao(
            [&] {
                // The cursor object ends with this lambda, before the list is read again and the
                // success message appears.
                ui::CursorEspera espera;
                DesfazerPendencia(banco(), atual);
            },
            [&] { m_lista.reabrir(0); }))
        return;
    // Both outcomes reload with 0, the first title, and not with the title that was undone. The
    // success message comes last and only when the undo went through.
    m_lista.reabrir(0);
    ui::ShowMessage(kProcessoRealizadoManutencao);
}

// Toggles the mark of the current title. It does nothing while the search box has the focus or
// when the list is empty.
void ComandosManutencaoCAR::MarcarTituloAtual()
{
    if (config::Instalacao().TipoBancoDados != kBackendBordero) return;
    if (m_lista.localizando()) return;
    const qint64 atual = m_lista.tituloAtual();
    if (!atual) return;
    ui::ExecutarAcao([&] {
        AlternarMarca(banco(), atual);
        // Runs only if the toggle raised no error, so the total is not recounted for a mark that
        // was not changed. The reload below happens either way.
        m_lista.atualizarMarcados();
    });
    m_lista.reabrir(atual);
}

void ComandosManutencaoCAR::ImprimirBordero1Click()
{
    if (config::Instalacao().TipoBancoDados != kBackendBordero) return;
    // The preview is a callable that may be empty. It is tested before the dialog opens, so the
    // clerk is not asked for an operation and account that could not be printed.
    const VisualizarBordero& visualizar = BorderoInstalado();
    if (!visualizar) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return;
    }
    QString operacao, planoContas;
    {
        // The dialog is destroyed at the end of this block, so both texts are copied out before
        // the list is filtered.
        TFConfOperacao2 d(banco(), m_lista.janela);
        if (d.exec() != QDialog::Accepted) return;
        operacao = d.CBOperacao->currentText();
        planoContas = d.CBPlanoContas->currentText();
    }
    // Remembered before the filter narrows the list, because the title the clerk stood on need not
    // be a marked one.
    const qint64 atual = m_lista.tituloAtual();
    // Only the marked titles while it prints, of every account; the
    // chart-of-accounts filter comes back afterwards, also after an error.
    ui::ExecutarAcao([&] {
        m_lista.somenteMarcados(true);
        if (grade().IsEmpty()) {
            ui::ShowMessage(QStringLiteral("Nenhum registro selecionado para ser impresso!"));
        } else {
            // The rows are copied out of the grid's dataset, so the report reads its own data
            // source. Values are added by position, so their order has to match the columns that
            // CamposBordero() declares.
            report::MemoryDataSource linhas(CamposBordero());
            // The loop starts with First() because the dataset may stand on any row, and it leaves
            // the dataset past the last one; the reload at the end puts the list back on the
            // remembered title.
            for (grade().First(); !grade().Eof(); grade().Next())
                linhas.addRow({grade().FieldByName(QStringLiteral("Vencimento")).AsDate(),
                               grade().FieldByName(QStringLiteral("Emissao")).AsDate(),
                               grade().FieldByName(QStringLiteral("Documento")).AsString(),
                               grade().FieldByName(QStringLiteral("NomeCliente")).AsString(),
                               grade().FieldByName(QStringLiteral("CGC")).AsString(),
                               QVariant::fromValue(grade().FieldByName(QStringLiteral("Valor")).AsCurrency())});
            visualizar(banco(), linhas, planoContas, operacao, m_lista.janela);
        }
    });
    // The filter has to go before the reload, otherwise a remembered title without a mark would
    // not be in the list to stand on.
    m_lista.somenteMarcados(false);
    m_lista.reabrir(atual);
}

// Only reads, so the list is not opened again. The sum is shown only when the action succeeded;
// after an error soma would still hold its initial value.
void ComandosManutencaoCAR::Somatorio1Click()
{
    const QList<qint64> titulos = m_lista.selecao();
    if (titulos.isEmpty()) return;
    Currency soma;
    if (!ui::ExecutarAcao([&] {
        soma = SomaTitulos(banco(), titulos);
    })) return;
    ui::ShowMessage(PrefixoSomatorio + formato::Format(QStringLiteral("%m"), {QVariant::fromValue(soma)}));
}

// viasRecibo picks both the data and the layout: 1 sums the selection and prints TFReciboCAR, 2
// takes the current title alone and prints TFReciboCAR2. Any other number prints nothing.
void ComandosManutencaoCAR::SpeedButton1Click()
{
    if (m_lista.viasRecibo() != 1 && m_lista.viasRecibo() != 2) return;
    if (!m_lista.tituloAtual()) return;
    ui::ExecutarAcao([&] {
        ResumoRecibo selecao;
        if (m_lista.viasRecibo() == 1) {
            // The receipt names the client and due date of the title the list
            // stands on: after a selection, the last selected one.
            const QList<qint64> titulos = m_lista.selecao();
            selecao = ResumirRecibo(banco(), titulos);
            // Moves the dataset itself, so it must come before the fields are read below. last()
            // needs a selection that is not empty.
            if (grade().Locate(QStringLiteral("Chave2"), titulos.last())) m_lista.mostrarLinha();
        }
        DadosRecibo d;
        d.nome = grade().FieldByName(QStringLiteral("Nome")).AsString();
        d.vencimento = grade().FieldByName(QStringLiteral("Vencimento")).AsDate();
        d.hoje = QDate::currentDate();
        // With 2 the summary was never filled and its sum is zero, so value and document come from
        // the current row. With 1, a summary of 150,00 prints 150,00 and the summary's documents;
        // a summary that is not above zero falls back to the row too.
        if (selecao.soma > Currency()) {
            d.valor = selecao.soma;
            d.documentos = selecao.documentos;
        } else {
            d.valor = grade().FieldByName(QStringLiteral("Valor")).AsCurrency();
            d.documentos = grade().FieldByName(QStringLiteral("Documento")).AsString();
        }
        const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(banco());
        if (m_lista.viasRecibo() == 1) {
            TFReciboCAR r(empresa, d);
            m_lista.imprimirRecibo(r);
        } else {
            TFReciboCAR2 r(empresa, d);
            m_lista.imprimirRecibo(r);
        }
    });
}

// Offers the bank, branch and cheque number of the current row as starting values and writes back
// what the dialog returns.
void ComandosManutencaoCAR::SBChequeClick()
{
    const qint64 atual = m_lista.tituloAtual();
    if (!atual) return;
    DadosCheque inicial;
    inicial.banco = grade().FieldByName(QStringLiteral("Banco")).AsString();
    inicial.agencia = grade().FieldByName(QStringLiteral("Agencia")).AsString();
    inicial.cheque = grade().FieldByName(QStringLiteral("Cheque")).AsString();
    std::optional<DadosCheque> cheque;
    {
        TFDeterminarCheque d(inicial, m_lista.janela);
        // The return value of exec() is not used: Resultado() alone tells whether cheque data was
        // given. It is copied out before the dialog is destroyed.
        d.exec();
        cheque = d.Resultado();
    }
    if (!cheque) return;
    if (!ui::ExecutarAcao([&] {
        DefinirCheque(banco(), atual, *cheque, login::NomeUsuario(UsuarioLogado()), QDate::currentDate());
    })) return;
    m_lista.reabrir(atual);
}

// Asks no question and touches the current title only. The list is reloaded after a success and
// left as it is after an error.
void ComandosManutencaoCAR::Chequeemgarantia1Click()
{
    const qint64 atual = m_lista.tituloAtual();
    if (!atual) return;
    if (!ui::ExecutarAcao([&] {
        MarcarChequeGarantia(banco(), atual);
    })) return;
    m_lista.reabrir(atual);
}

void ComandosManutencaoCAR::SBProrrogacaoClick()
{
    // Both rights, of the user logged in now: the button was enabled for
    // whoever was logged in when the window opened.
    if (!acoes::Verificar(AcaoGuardada::ProrrogarTitulo)) return;
    const qint64 atual = m_lista.tituloAtual();
    if (!atual) return;
    QDate nova;
    {
        // The dialog starts from the due date in the current row and today's date.
        // DataNaoInformada coming back means that no new date was given, and nothing is written.
        TFProrrogacao d(grade().FieldByName(QStringLiteral("Vencimento")).AsDate(), QDate::currentDate(), m_lista.janela);
        d.exec();
        nova = d.DataInformada();
    }
    if (nova == DataNaoInformada) return;
    if (!ui::ExecutarAcao([&] {
        ProrrogarTitulo(banco(), atual, nova);
    })) return;
    m_lista.reabrir(atual);
}

}
