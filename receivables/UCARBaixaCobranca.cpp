// The sale of credit, the collection follow-up notes and letter, and the
// commission commands of the receivables list.
#include "core/Direitos.h"
#include "core/RelatorioParametros.h"
#include "core/Titulos.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"
#include "receivables/ComissaoTitulo.h"
#include "receivables/ManutencaoTitulos.h"
#include "receivables/UAcompanhamentoCobranca.h"
#include "receivables/UCARBaixa.h"
#include "receivables/UEditarComissao.h"
#include "receivables/URel_CartaCobranca.h"
#include "receivables/UVendaCredito.h"
#include "receivables/VendaCredito.h"

using namespace receivables;

// The steps run in a fixed order: the right, the selection, the face value, the dialog, the sale.
// Each one can end the command, and nothing is sold before VenderCredito.
void TFCARBaixa::SBVendaCreditoClick()
{
    if (!acoes::Verificar(AcaoGuardada::VendaCredito)) return;
    const QList<qint64> titulos = Selecao();
    if (titulos.isEmpty()) return;
    // The face value the net amount is typed against, as the titles stand now.
    OpcoesVendaCredito opcoes;
    if (!ui::ExecutarAcao([&] {
        // Two titles of 100.00 and 250.00 give a face value of 350.00. It is kept in `opcoes` and
        // handed to VenderCredito unchanged, however long the dialog stays open.
        opcoes.faceVista = SomaTitulos(m_banco, titulos);
    })) {
        Reabrir(TituloAtual());
        return;
    }
    std::optional<ParametrosVendaCredito> p;
    {
        // The inner block destroys the dialog before the sale starts, so its result must be copied
        // into `p` first.
        TFVendaCredito d(m_banco, this);
        if (ExecutarVendaCredito) ExecutarVendaCredito(d);
        else d.exec();
        p = d.Resultado();
    }
    if (!p) return;
    ResultadoVendaCredito r = ResultadoVendaCredito::SemTitulos;
    try {
        // Declared inside the try, the wait cursor object is already destroyed when the handler
        // shows its message.
        ui::CursorEspera espera;
        r = VenderCredito(m_banco, titulos, *p, opcoes);
    } catch (const ErroComMensagem& e) {
        // Also a title sold, settled or changed at another workstation
        // meanwhile (db::Stale): the message and the list as it now stands.
        ui::ErroPadrao(e.mensagem());
        Reabrir(TituloAtual());
        return;
    }
    // A refused value leaves the list as it is, without a reload. Other results, SemTitulos among
    // them, fall through to the final Reabrir.
    if (r == ResultadoVendaCredito::ValorIncorreto) {
        ui::ShowMessage(MensagemValorVendaIncorreto);
        return;
    }
    Reabrir();
}

void TFCARBaixa::Acompanhamentodocliente1Click()
{
    const qint64 atual = TituloAtual();
    if (!atual) return;
    TFAcompanhamentoCobranca w(m_banco, atual, this);
    // The key is captured by value, so each reload asks for the title the window was opened on,
    // even if the current row has moved.
    w.AoMudarAcompanhamento = [this, atual] { Reabrir(atual); };
    if (ExecutarAcompanhamento) ExecutarAcompanhamento(w);
    else w.exec();
}

void TFCARBaixa::EmitirCartadeCobrana1Click()
{
    const qint64 atual = TituloAtual();
    if (!atual) return;
    ui::ExecutarAcao([&] {
        const DadosCartaCobranca dados = LerCartaCobranca(m_banco, Selecao(), atual);
        if (dados.clientesDiferentes) {
            ui::ErroPadrao(MensagemCartaClientesDiferentes);
            // This leaves only the lambda, before a letter is built.
            return;
        }
        TFRel_CartaCobranca carta(dados, LogoComprovante);
        if (VisualizarCarta) VisualizarCarta(carta);
        else core::MostrarPrevia(carta, this);
    });
}

void TFCARBaixa::Editarcomisso1Click()
{
    const qint64 atual = TituloAtual();
    if (!atual) return;
    const bool seguir = ui::ExecutarAcao([&] {
        car::TabelaTitulos titulo(m_banco);
        titulo.SetFilter({{QStringLiteral("Chave2"), db::Op::Eq, atual}});
        titulo.Open();
        if (titulo.IsEmpty()) return false;
        // The record goes into edit mode before the dialog is bound to it through `fonte`. Both
        // are declared after `titulo` and so are destroyed before it; keep that order, since
        // `fonte` holds its address.
        titulo.Edit();
        ui::FonteDados fonte(&titulo, true);
        TFEditarComissao d(&fonte, this);
        const bool ok = ExecutarEditarComissao ? ExecutarEditarComissao(d) : d.exec() == QDialog::Accepted;
        if (!ok) {
            // Drops the pending edit, so a refused dialog stores nothing; the false result marks
            // the action as not carried out.
            titulo.Cancel();
            return false;
        }
        GravarComissaoTitulo(m_banco, titulo);
        return true;
    }, true);
    if (seguir) Reabrir(atual);
}

void TFCARBaixa::Desfazerpagamentodecomisso1Click()
{
    const QList<qint64> titulos = Selecao();
    if (titulos.isEmpty()) return;
    if (!ui::Confirmar(PerguntaDesfazerPagamentoComissao)) return;
    ui::ExecutarAcao([&] {
        DesfazerPagamentoComissao(m_banco, titulos);
    });
    // The outcome of ExecutarAcao is not looked at, so the list is read again after a failed undo
    // as well.
    Reabrir();
}
