// The title maintenance commands of the receivables list: bearer, receipt
// type, bank collection, the pending-order undo, the bordereau mark and
// print, the sum of the selection, receipts, cheque data, the guarantee
// cheque and the prorogation.
#include "core/Comandos.h"
#include "core/Direitos.h"
#include "core/Login.h"
#include "core/RelatorioParametros.h"
#include "core/UMenuPrincipal.h"
#include "core/USenha.h"
#include "platform/format/Formato.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"
#include "receivables/ImpressaoBordero.h"
#include "receivables/ManutencaoTitulos.h"
#include "receivables/UCARBaixa.h"
#include "receivables/UConfOperacao2.h"
#include "receivables/UConfRecebimento.h"
#include "receivables/UDeterminarCheque.h"
#include "receivables/UProrrogacao.h"
#include "receivables/UReciboCAR.h"

using namespace receivables;

namespace {

const QString kBackendBordero = QStringLiteral("MSSQL");
const QString kProcessoRealizadoManutencao = QStringLiteral("Processo realizado com sucesso.");

}

// The column a maintenance command writes, as the selected titles hold it
// when the clerk starts it; false (with the error shown) when unreadable.
bool TFCARBaixa::lerVistos(const QList<qint64>& titulos, const QString& coluna, std::optional<ValoresVistos>& vistos)
{
    try {
        vistos = LerValoresVistos(m_banco, titulos, coluna);
        return true;
    } catch (const db::Error& e) {
        ui::ErroPadrao(e.message());
        Reabrir(TituloAtual());
        return false;
    }
}

void TFCARBaixa::SBPortadorClick()
{
    const QList<qint64> titulos = Selecao();
    if (titulos.isEmpty()) return;
    std::optional<ValoresVistos> vistos;
    if (!lerVistos(titulos, QStringLiteral("Portador"), vistos)) return;
    DialogoConfirmado = false;
    PlanoContasSelecionado.clear();
    {
        TFConfOperacao2 d(m_banco, this);
        d.exec();
    }
    // No operation of that description, branch and account: nothing chosen.
    if (!DialogoConfirmado || OperacaoSelecionada.isEmpty()) return;
    const qint64 atual = TituloAtual();
    ui::ExecutarAcao([&] { AlterarPortador(m_banco, titulos, OperacaoSelecionada, PlanoContasSelecionado, vistos); });
    Reabrir(atual);
}

void TFCARBaixa::Alterartipoderecebimento1Click()
{
    const QList<qint64> titulos = Selecao();
    if (titulos.isEmpty()) return;
    std::optional<ValoresVistos> vistos;
    if (!lerVistos(titulos, QStringLiteral("Tipo"), vistos)) return;
    DialogoConfirmado = false;
    {
        TFConfRecebimento d(m_banco, this);
        d.exec();
    }
    if (!DialogoConfirmado || OperacaoSelecionada.isEmpty()) return;
    const qint64 atual = TituloAtual();
    ui::ExecutarAcao([&] { AlterarTipoRecebimento(m_banco, titulos, OperacaoSelecionada, vistos); });
    Reabrir(atual);
}

void TFCARBaixa::SBCancelarClick()
{
    const QList<qint64> titulos = Selecao();
    if (titulos.isEmpty()) return;
    std::optional<ValoresVistos> vistos;
    if (!lerVistos(titulos, QStringLiteral("Cobranca"), vistos)) return;
    if (!ui::Confirmar(QStringLiteral("O processo de cancelamento da consulta não pode ser desfeito,\n"
                                      "deseja cancelar ?")))
        return;
    const qint64 atual = TituloAtual();
    ui::ExecutarAcao([&] { CancelarCobranca(m_banco, titulos, vistos); });
    Reabrir(atual);
}

void TFCARBaixa::Desfazerpendencia1Click()
{
    const qint64 atual = TituloAtual();
    if (!atual) return;
    try {
        if (!EhPendencia(m_banco, atual)) {
            ui::ShowMessage(MensagemNaoPendencia);
            return;
        }
        if (!direitos::Verificar(Direito::BaixaCARContratos)) return;
        if (!ui::Confirmar(PerguntaEstornarPendencia)) return;
    } catch (const db::Error& e) {
        ui::ErroPadrao(e.message());
        return;
    }
    if (!ui::ExecutarAcao(
            [&] {
                ui::CursorEspera espera;
                DesfazerPendencia(m_banco, atual);
            },
            [&] { Reabrir(); }))
        return;
    Reabrir();
    ui::ShowMessage(kProcessoRealizadoManutencao);
}

void TFCARBaixa::MarcarTituloAtual()
{
    if (TipoBancoDados != kBackendBordero) return;
    if (m_eLocalizar->hasFocus()) return;
    const qint64 atual = TituloAtual();
    if (!atual) return;
    try {
        AlternarMarca(m_banco, atual);
        AtualizarMarcados();
    } catch (const db::Error& e) {
        ui::ErroPadrao(e.message());
    }
    Reabrir(atual);
}

void TFCARBaixa::ImprimirBordero1Click()
{
    if (TipoBancoDados != kBackendBordero) return;
    const VisualizarBordero& visualizar = BorderoInstalado();
    if (!visualizar) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return;
    }
    DialogoConfirmado = false;
    QString operacao, planoContas;
    {
        TFConfOperacao2 d(m_banco, this);
        d.exec();
        operacao = d.CBOperacao->currentText();
        planoContas = d.CBPlanoContas->currentText();
    }
    if (!DialogoConfirmado) return;
    const qint64 atual = TituloAtual();
    // Only the marked titles while it prints, of every account; the
    // chart-of-accounts filter comes back afterwards, also after an error.
    try {
        m_consulta.SomenteMarcados(true);
        abrirLista();
        if (QCAR.IsEmpty()) {
            ui::ShowMessage(QStringLiteral("Nenhum registro selecionado para ser impresso!"));
        } else {
            report::MemoryDataSource linhas(CamposBordero());
            for (QCAR.First(); !QCAR.Eof(); QCAR.Next())
                linhas.addRow({QCAR.FieldByName(QStringLiteral("Vencimento")).AsDate(),
                               QCAR.FieldByName(QStringLiteral("Emissao")).AsDate(),
                               QCAR.FieldByName(QStringLiteral("Documento")).AsString(),
                               QCAR.FieldByName(QStringLiteral("NomeCliente")).AsString(),
                               QCAR.FieldByName(QStringLiteral("CGC")).AsString(),
                               QVariant::fromValue(QCAR.FieldByName(QStringLiteral("Valor")).AsCurrency())});
            visualizar(m_banco, linhas, planoContas, operacao, this);
        }
    } catch (const db::Error& e) {
        ui::ErroPadrao(e.message());
    }
    m_consulta.SomenteMarcados(false);
    Reabrir(atual);
}

void TFCARBaixa::Somatorio1Click()
{
    const QList<qint64> titulos = Selecao();
    if (titulos.isEmpty()) return;
    Currency soma;
    try {
        soma = SomaTitulos(m_banco, titulos);
    } catch (const db::Error& e) {
        ui::ErroPadrao(e.message());
        return;
    }
    ui::ShowMessage(PrefixoSomatorio + formato::Format(QStringLiteral("%m"), {QVariant::fromValue(soma)}));
}

void TFCARBaixa::SpeedButton1Click()
{
    if (ViasReciboCAR != 1 && ViasReciboCAR != 2) return;
    if (!TituloAtual()) return;
    try {
        ResumoRecibo selecao;
        if (ViasReciboCAR == 1) {
            // The receipt names the client and due date of the title the list
            // stands on: after a selection, the last selected one.
            const QList<qint64> titulos = Selecao();
            selecao = ResumirRecibo(m_banco, titulos);
            if (QCAR.Locate(QStringLiteral("Chave2"), titulos.last())) m_dsCAR->Atualizar();
        }
        DadosRecibo d;
        d.nome = QCAR.FieldByName(QStringLiteral("Nome")).AsString();
        d.vencimento = QCAR.FieldByName(QStringLiteral("Vencimento")).AsDate();
        d.hoje = QDate::currentDate();
        if (selecao.soma > Currency()) {
            d.valor = selecao.soma;
            d.documentos = selecao.documentos;
        } else {
            d.valor = QCAR.FieldByName(QStringLiteral("Valor")).AsCurrency();
            d.documentos = QCAR.FieldByName(QStringLiteral("Documento")).AsString();
        }
        const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(m_banco);
        if (ViasReciboCAR == 1) {
            TFReciboCAR r(empresa, d);
            ImprimirRecibo(r);
        } else {
            TFReciboCAR2 r(empresa, d);
            ImprimirRecibo(r);
        }
    } catch (const db::Error& e) {
        ui::ErroPadrao(e.message());
    }
}

void TFCARBaixa::SBChequeClick()
{
    const qint64 atual = TituloAtual();
    if (!atual) return;
    DadosCheque inicial;
    inicial.banco = QCAR.FieldByName(QStringLiteral("Banco")).AsString();
    inicial.agencia = QCAR.FieldByName(QStringLiteral("Agencia")).AsString();
    inicial.cheque = QCAR.FieldByName(QStringLiteral("Cheque")).AsString();
    std::optional<DadosCheque> cheque;
    {
        TFDeterminarCheque d(inicial, this);
        d.exec();
        cheque = d.Confirmado();
    }
    if (!cheque) return;
    try {
        DefinirCheque(m_banco, atual, *cheque, login::NomeUsuario(UsuarioLogado()), QDate::currentDate());
    } catch (const db::Error& e) {
        ui::ErroPadrao(e.message());
        return;
    }
    Reabrir(atual);
}

void TFCARBaixa::Chequeemgarantia1Click()
{
    const qint64 atual = TituloAtual();
    if (!atual) return;
    try {
        MarcarChequeGarantia(m_banco, atual);
    } catch (const db::Error& e) {
        ui::ErroPadrao(e.message());
        return;
    }
    Reabrir(atual);
}

void TFCARBaixa::SBProrrogacaoClick()
{
    if (!direitos::Verificar(Direito::BaixaCARContratos)) return;
    const qint64 atual = TituloAtual();
    if (!atual) return;
    QDate nova;
    {
        TFProrrogacao d(QCAR.FieldByName(QStringLiteral("Vencimento")).AsDate(), QDate::currentDate(), this);
        d.exec();
        nova = d.DataInformada();
    }
    if (nova == DataNaoInformada) return;
    try {
        ProrrogarTitulo(m_banco, atual, nova);
    } catch (const db::Error& e) {
        ui::ErroPadrao(e.message());
        return;
    }
    Reabrir(atual);
}
