#pragma once
// The e-mails of contract titles: the collection e-mail, with the title's
// bank slip as a PDF attachment and a follow-up note after each send, and
// the scheduling notice of a title whose scheduling was released. Both go
// through the system's one sender (platform/net, section [EMail]).
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/net/EmailSmtp.h"

#include <QList>
#include <QString>
#include <functional>

namespace receivables {

class EmissaoBoletoContrato;

inline const QString MensagemEmailNaoConfigurado = QStringLiteral("Email não configurado corretamente");
inline const QString MensagemErroEnvioEmail = QStringLiteral("Ocorreu um erro ao tentar enviar Pedido por EMail.");
inline const QString MensagemProcessoConcluido = QStringLiteral("Processo realizado com sucesso");

// The company's side of the messages (first row of `Cad_Empresa`).
struct EmpresaEmailContrato {
    QString email, fantasia, razaoSocial;
};
EmpresaEmailContrato LerEmpresaEmailContrato(db::Database& banco);

// The bodies, line by line.
QString CorpoCobrancaContrato(Currency valor, const QString& descricaoServico, const QString& fantasia);
// `pagina`: the company's scheduling page ([EMail] PaginaAgendamento); when
// empty the line names only the site's "Agendamento" link.
QString CorpoAgendamentoContrato(const QString& descricaoServico, const QString& pagina);

// What a run shows and reports back.
struct AcompanhamentoEnvio {
    std::function<void(const QString&)> mensagem;          // a message to the user
    std::function<void(int feitos, int total)> progresso;  // after each title; the window keeps painting
};

// The collection e-mail of each title of `chaves2` (in the grid's order):
// a title without `NossoNumero` or `Cobranca`, without a slip in PDF, with
// the mail not configured or whose send fails gets its message and the run
// goes on; a sent one gets the note "Enviado email de cobrança" by
// `usuario`. The slip is written by `boletos` into a private temporary
// folder as "Boleto" + client + ".pdf" and deleted in every case. One
// connection serves the whole run. Ends with "Processo realizado com
// sucesso". Returns how many were sent.
int EnviarCobrancaContratos(db::Database& banco, EmissaoBoletoContrato& boletos, const QList<qint64>& chaves2,
                            const QString& usuario, const AcompanhamentoEnvio& acomp);

// The scheduling notice of the title `chave2` to its client; true when sent.
// Shows "Email não configurado corretamente", the send error or "EMail do
// agendamento enviado para:" and the address.
bool EnviarAgendamentoContrato(db::Database& banco, qint64 chave2, const std::function<void(const QString&)>& mensagem);

}
