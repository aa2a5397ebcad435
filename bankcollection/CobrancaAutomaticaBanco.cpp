#include "bankcollection/CobrancaAutomaticaBanco.h"

#include "bankcollection/ExecucaoRemessa.h"
#include "bankcollection/UConfOperacao3.h"
#include "platform/ui/Mensagens.h"

#include <QApplication>
#include <QCursor>

CobrancaAutomaticaBanco::CobrancaAutomaticaBanco(db::Database& banco, std::function<QString()> pasta)
    : m_banco(banco), m_pasta(std::move(pasta))
{
    dialogo = [this](receivables::JanelaCobranca j, QWidget* pai) -> std::optional<remessa::ParametrosRemessa> {
        TFConfOperacao3 d(m_banco, j, pai);
        if (d.exec() != QDialog::Accepted) return std::nullopt;
        return d.Resultado();
    };
}

void CobrancaAutomaticaBanco::Executar(receivables::JanelaCobrancaAutomatica& janela)
{
    // The list is reopened on its own statement whatever happens below.
    struct Recarga {
        receivables::JanelaCobrancaAutomatica& j;
        ~Recarga() { j.Recarregar(); }
    } recarga{janela};
    const receivables::JanelaCobranca tipo = janela.Tipo();
    const bool receber = tipo == receivables::JanelaCobranca::Receber;
    // A cancelled dialog still leaves the receivables list on its open
    // titles; the contract window keeps its view.
    if (receber) janela.MostrarEmAberto();
    remessa::OpcoesRemessa o;
    o.hoje = hoje ? hoje() : QDate::currentDate();
    o.etapa = etapa;
    // What the list shows as sent today, before the dialog: a title another
    // workstation sends meanwhile is not sent twice.
    if (!ui::ExecutarAcao([&] {
        o.enviadosVistos = remessa::EnviadosHoje(m_banco, tipo, o.hoje);
    })) return;
    const std::optional<remessa::ParametrosRemessa> p = dialogo(tipo, janela.Pai());
    if (!p) return;
    o.pasta = m_pasta ? m_pasta() : QString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const remessa::ResultadoRemessa r = receber ? remessa::ExecutarRemessaReceber(m_banco, *p, janela.Visao(), o)
                                                : remessa::ExecutarRemessaContratos(m_banco, *p, janela.Visao(), o);
    QApplication::restoreOverrideCursor();
    if (r.ok) ui::ShowMessage(r.mensagem);
    else ui::ErroPadrao(r.mensagem);
}
