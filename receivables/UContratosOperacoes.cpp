// The contracts window's operations on its titles: repetition, unification,
// addition and discount, receipt, follow-up notes, complementary sellers,
// the collection e-mail and the scheduling flag.
#include "core/Comandos.h"
#include "core/Configuracao.h"
#include "core/Direitos.h"
#include "core/UMenuPrincipal.h"
#include "core/USenha.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"
#include "receivables/EmailContratos.h"
#include "receivables/EmissaoDuplicata.h"
#include "receivables/OperacoesContratos.h"
#include "receivables/UAcompanhamentoContrato.h"
#include "receivables/UCARDesconto.h"
#include "receivables/UCARUnificar.h"
#include "receivables/UContratos.h"
#include "receivables/UMultiplicar.h"
#include "receivables/UReciboContratos.h"
#include "receivables/UVendedoresComplementares.h"

#include <QApplication>
#include <QProgressBar>

void TFContratos::SBMultiplicarClick()
{
    if (editando() && !Gravar()) return;
    if (!TitulosEmAberto || TContratos.IsEmpty()) return;
    const qint64 primeiro = chaveAtual();
    TFMultiplicar d(
        [this, primeiro](int n, int periodo) {
            try {
                receivables::RepetirContrato(m_banco, primeiro, n, periodo);
            } catch (const db::Error& e) {
                ui::ErroPadrao(e.message());
            }
        },
        this);
    ExecutarDialogo(d);
    // Back on the first title of the series.
    recarregarEm(primeiro);
}

void TFContratos::SBUnificarClick()
{
    if (!TitulosEmAberto) return;
    if (editando() && !Gravar()) return;
    if (TContratos.IsEmpty()) return;
    if (!direitos::Verificar(Direito::BaixaCARContratos)) return;
    const qint64 chaveUnificacao = chaveAtual();
    // Only the rows marked count here, not the current one alone.
    QList<qint64> marcados;
    if (DBGContratos->selectionModel()->selectedRows().size() >= 2) marcados = Marcados();
    DialogoConfirmado = false;
    DataSelecionada.clear();
    TFCARUnificar d(this);
    ExecutarDialogo(d);
    if (!DialogoConfirmado || !d.Data().isValid()) return;
    if (marcados.size() < 2) return;
    const int diferentes = receivables::ContratosDeOutroCliente(m_banco, marcados);
    for (int i = 0; i < diferentes; ++i) ui::ShowMessage(receivables::MensagemUnificarClientesDiferentes);
    if (diferentes > 0) return;
    qint64 novo = 0;
    if (!ui::ExecutarAcao([&] { novo = receivables::UnificarContratos(m_banco, chaveUnificacao, marcados, d.Data()); },
                          [&] { recarregarEm(chaveUnificacao); }))
        return;
    recarregarEm(novo);
    ui::ShowMessage(receivables::MensagemProcessoConcluido);
}

void TFContratos::SBDescontoClick()
{
    if (!TitulosEmAberto) return;
    if (editando() && !Gravar()) return;
    if (TContratos.IsEmpty()) return;
    const qint64 chave = chaveAtual();
    // The value the grid shows: the adjustment starts from it.
    const Currency valorVisto = TContratos.FieldByName(QStringLiteral("Valor")).AsCurrency();
    // The account chosen is not booked here: none is required.
    TFCARDesconto d(m_banco, false, this);
    ExecutarDialogo(d);
    if (!d.Confirmado()) return;
    const AjusteInformado& a = *d.Confirmado();
    if (a.desconto && !direitos::Tem(Direito::ExcluirContratos)) {
        ui::ShowMessage(receivables::MensagemDiminuirContrato);
        return;
    }
    ui::ExecutarAcao([&] { receivables::AjustarValorContrato(m_banco, chave, a.valor, a.desconto, valorVisto); });
    recarregarEm(chave);
}

void TFContratos::SBReciboClick()
{
    if (editando() && !Gravar()) return;
    if (TContratos.IsEmpty()) return;
    const receivables::DadosReciboContrato dados = receivables::LerReciboContrato(m_banco, chaveAtual());
    TFReciboContratos recibo(dados, LogoComprovante);
    ImprimirRecibo(recibo);
}

void TFContratos::SBEMailClick()
{
    receivables::EmissaoBoletoContrato* boletos = receivables::EmissaoBoletoContratoInstalada();
    if (!boletos) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return;
    }
    if (editando() && !Gravar()) return;
    if (TContratos.IsEmpty()) return;
    const qint64 atual = chaveAtual();
    const QList<qint64> chaves = Marcados();
    QProgressBar* barra = FMenuPrincipal ? FMenuPrincipal->PBMenuPrincipal() : nullptr;
    struct Lote {
        QProgressBar* barra;
        ~Lote()
        {
            ProcessandoLote = false;
            if (barra) barra->hide();
        }
    } lote{barra};
    ProcessandoLote = true;
    if (barra) {
        barra->setRange(0, int(chaves.size()));
        barra->setValue(0);
        barra->show();
    }
    receivables::AcompanhamentoEnvio acomp;
    acomp.mensagem = [](const QString& m) { ui::ShowMessage(m); };
    acomp.progresso = [barra](int feitos, int) {
        if (barra) barra->setValue(feitos);
        // The window keeps painting between two titles.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    {
        ui::CursorEspera espera;
        receivables::EnviarCobrancaContratos(m_banco, *boletos, chaves, config::ArquivoIni(), UsuarioLogado(), acomp);
    }
    recarregarEm(atual);
}

void TFContratos::TMIAgendamentoClick()
{
    if (editando() && !Gravar()) return;
    if (TContratos.IsEmpty()) return;
    const qint64 chave = chaveAtual();
    const bool liberado = receivables::AlternarAgendamentoContrato(m_banco, chave);
    recarregarEm(chave);
    if (!liberado) return;
    ui::CursorEspera espera;
    receivables::EnviarAgendamentoContrato(m_banco, chave, config::ArquivoIni(),
                                           [](const QString& m) { ui::ShowMessage(m); });
}

void TFContratos::Acomoanhamentodacobrana1Click()
{
    if (editando() && !Gravar()) return;
    if (TContratos.IsEmpty()) return;
    const qint64 chave = chaveAtual();
    TFAcompanhamentoContrato d(m_banco, chave, this);
    d.AoMudarAcompanhamento = [this, chave] { recarregarEm(chave); };
    ExecutarDialogo(d);
    recarregarEm(chave);
}

void TFContratos::Vendedorescomplementares1Click()
{
    if (TContratos.IsEmpty() && !editando()) return;
    TFVendedoresComplementares d(m_ds.get(), &TVendedores, this);
    ExecutarDialogo(d);
    m_modelo->recarregar();
    atualizarTela();
}
