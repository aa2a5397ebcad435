/*
 * Mails two files, the batch and the PDF, to one recipient through the configured SMTP settings
 * and shows the clerk the outcome in a dialog.
 */
#include "fiscal/EmissaoNFSe.h"
#include "core/Configuracao.h"
#include "platform/net/EmailSmtp.h"
#include "platform/ui/Mensagens.h"

#include <QApplication>
#include <QWidget>

namespace fiscal {

void EnviarEmailNFSe(const QString& remetente, const QString& nomeRemetente,
                     const QString& destinatario, const QString& lote, const QString& pdf)
{
    const std::optional<net::ConfiguracaoSmtp> cfg = config::ConfiguracaoEmail();
    // Without SMTP settings, or with a blank recipient, the function returns silently: no mail, no
    // dialog, and nothing that tells the caller so.
    if (!cfg || destinatario.trimmed().isEmpty()) return;
    net::MensagemEmail m;
    m.remetente = remetente.trimmed();
    m.nomeRemetente = nomeRemetente;
    m.para = {destinatario.trimmed()};
    // The sender gets a blind copy as a record; a blank sender address adds none.
    if (!remetente.trimmed().isEmpty()) m.copiaOculta = {remetente.trimmed()};
    m.assunto = QStringLiteral("NF eletrônica");
    m.anexos = {lote, pdf};
    const QString erro = net::EnviarEmail(*cfg, m);
    if (!erro.isEmpty()) {
        ui::MessageDlg(QStringLiteral("Ocorreu um erro ao tentar enviar Orçamento por EMail.\nErro: ") + erro,
                       ui::TipoMensagem::Erro, {ui::Botao::OK});
        return;
    }
    if (QWidget* w = QApplication::activeWindow()) w->raise();
    ui::ShowMessage(QStringLiteral("EMail do arquivo proc.xml enviado para:\n") + destinatario.trimmed());
}

}
