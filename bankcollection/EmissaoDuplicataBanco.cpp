/*
 * Carries the receivables window's state into the slip and e-mail runs. Both window actions gather
 * titles and settings, run an engine built on the window's own database, then reopen the list. The
 * account picker only turns a dialog's answer into an optional Operacao.
 */
#include "bankcollection/EmissaoDuplicataBanco.h"

#include "bankcollection/EmailBoleto.h"
#include "core/Configuracao.h"
#include "core/UProgresso.h"
#include "platform/db/DatasetModel.h"
#include "receivables/UCARBaixa.h"
#include "receivables/UConfOperacao2.h"

void EmissaoDuplicataBanco::Emitir(TFCARBaixa& janela)
{
    PedidoDuplicataReceber p;
    p.atual = janela.TituloAtual();
    if (p.atual <= 0) return;
    const QList<qint64> selecao = janela.Selecao();
    // Filled from two titles up; a single selected title leaves `marcados` empty, with `atual`
    // already naming the current one.
    if (selecao.size() > 1) p.marcados = selecao;
    // The list's titles in order, for the form that runs on through them.
    if (db::DatasetModel* m = janela.DBGCAR()->Modelo()) {
        // The column is found by name in any letter case; without it `lista` stays empty.
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->fieldAt(c).FieldName().compare(u"Chave2", Qt::CaseInsensitive) == 0) {
                for (int l = 0; l < m->rowCount(); ++l) p.lista << m->data(m->index(l, c)).toLongLong();
                break;
            }
    }
    p.impressoraBoleto = janela.ImpressoraBoleto;
    p.descontoDuplicata = janela.DescontoDuplicata == u"Sim";
    p.logoComprovante = config::Instalacao().LogoComprovante;
    p.textos = LerTextosCobranca();
    DuplicataReceber regra(janela.Banco(), m_saida);
    regra.hoje = janela.Hoje;
    const ResultadoDuplicataReceber r = regra.Executar(p, &janela);
    janela.Reabrir(r.reabrirEm);
}

void EmissaoDuplicataBanco::EnviarEmailCobranca(TFCARBaixa& janela)
{
    // One run at a time: a second click meanwhile does nothing.
    TrabalhoEmCurso trabalho(QStringLiteral("EmailCobranca"));
    if (!trabalho.Iniciado()) return;
    const QList<qint64> titulos = janela.Selecao();
    if (titulos.isEmpty()) return;
    EmailBoleto envio(janela.Banco(), m_saida);
    envio.hoje = janela.Hoje;
    envio.impressoraBoleto = janela.ImpressoraBoleto;
    envio.textos = LerTextosCobranca();
    TFProgresso* progresso = TFProgresso::Abrir(int(titulos.size()), &janela);
    // Captures `progresso` by reference: with 3 titles, the call with feitos = 3 closes the window
    // and nulls the pointer, so later calls return at once and the closing step after the run is
    // skipped.
    envio.progresso = [&](int feitos, int total) {
        if (!progresso) return;
        progresso->Posicao(feitos);
        // Closed before the closing message.
        if (feitos >= total) {
            progresso->Fechar();
            progresso = nullptr;
        }
    };
    ui::DBGrid* grade = janela.DBGCAR();
    if (grade) grade->setUpdatesEnabled(false);
    envio.Executar(titulos, &janela);
    // Still set only when the run ended before its count reached the total.
    if (progresso) progresso->Fechar();
    if (grade) grade->setUpdatesEnabled(true);
    janela.Reabrir(janela.TituloAtual());
}

std::optional<QString> EscolhaContaOperacao2::EscolherConta(QWidget* pai)
{
    const std::optional<TFConfOperacao2::Resposta> r = ui::Perguntar<TFConfOperacao2>(m_banco, pai);
    if (!r || r->operacao.isEmpty()) return std::nullopt;
    return r->operacao;
}
