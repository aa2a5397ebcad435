/*
 * Mails the bank slip of each chosen title to its payer and records the sending. Executar checks
 * the mail settings and reads the company once, then takes each title through the same path: read
 * it, check its number and recipients, have DuplicataReceber write the slip to a PDF, send it,
 * note the follow-up and delete the file. A problem with one title is reported through the
 * callbacks and counted, and the run goes on; a problem with the settings, the company or the
 * temporary folder ends it before the first title.
 */
#include "bankcollection/EmailBoleto.h"

#include "bankcollection/DuplicataReceber.h"
#include "bankcollection/FormularioTexto.h"
#include "core/Configuracao.h"
#include "core/USenha.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"
#include "receivables/AcompanhamentoCobranca.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

// Keeps ASCII letters and digits only, so no path separator or dot from the code reaches the file
// name: "12-3/A" gives "Boleto123A.pdf" and an empty code "Boleto.pdf". Different codes can give
// the same name.
QString NomeAnexoBoleto(const QString& cliente)
{
    QString codigo;
    for (QChar c : cliente)
        if (c.isLetterOrNumber() && c.unicode() < 128) codigo += c;
    return QStringLiteral("Boleto") + codigo + QStringLiteral(".pdf");
}

QStringList DestinatariosEmailBoleto(const QString& texto, QStringList* recusados)
{
    QStringList validos;
    static const QRegularExpression separador(QStringLiteral("[,;]"));
    for (const QString& parte : texto.split(separador)) {
        // A line break inside an address could add a header: refused whole.
        const bool quebra = parte.contains(u'\r') || parte.contains(u'\n');
        // The line break is looked for before trimming, because trimmed() would remove one at
        // either end and hide it.
        const QString e = parte.trimmed();
        // Empty pieces, as in "a;;b", are dropped silently. A piece holding just a line break is
        // also empty by now but still goes on to be refused.
        if (e.isEmpty() && !quebra) continue;
        if (!quebra && net::EnderecoValido(e)) validos << e;
        else if (recusados) *recusados << e;
    }
    return validos;
}

net::MensagemEmail MensagemEmailBoleto(const EmpresaCobranca& e, const TituloReceber& t, const QStringList& para,
                                       const QString& anexo)
{
    net::MensagemEmail m;
    m.remetente = e.Email.trimmed();
    m.nomeRemetente = e.Fantasia;
    m.para = para;
    m.assunto = QStringLiteral("Título em aberto - ") + e.Fantasia;
    m.corpo = QStringList{QStringLiteral("Prezado cliente, "),
                          QString(),
                          QString(),
                          QStringLiteral("Consta em nossos registros um boleto em aberto no valor de ") +
                              formtexto::Moeda(t.Valor) + QStringLiteral(" de número ") + t.Documento +
                              QStringLiteral(", favor providenciar devida regularização"),
                          QString(),
                          QStringLiteral("Caso já tenha feito tal pagamento favor desconsiderar este email."),
                          QString(),
                          QString(),
                          QStringLiteral("Att,"),
                          e.Fantasia}
                  .join(QStringLiteral("\r\n"));
    // This is a path, not the content, so the file has to exist until the message has been sent;
    // Executar deletes it afterwards.
    m.anexos = {anexo};
    return m;
}

// Fills in working defaults that a caller may replace before Executar. `progresso` gets none,
// which is why it is tested before each call.
EmailBoleto::EmailBoleto(db::Database& banco, emissaoboleto::SaidaCobranca& saida) : m_banco(banco), m_saida(saida)
{
    aviso = [](const QString& t) { ui::ShowMessage(t); };
    erro = [](const QString& t) { ui::ErroPadrao(t); };
    responsavel = UsuarioLogado();
    enviar = [](const net::ConfiguracaoSmtp& c, const net::MensagemEmail& m) { return net::EnviarEmail(c, m); };
}

ResultadoEmailBoleto EmailBoleto::Executar(const QList<qint64>& chaves2, QWidget* pai)
{
    ResultadoEmailBoleto r;
    // A port that is not a number stops the run before anything is sent.
    bool portaOk = false;
    // Empty text also fails toInt, so a missing port is refused like a malformed one. This is the
    // one early exit that sets configuracaoInvalida.
    const int porta = config::Instalacao().EMailPorta.trimmed().toInt(&portaOk);
    if (!portaOk || porta <= 0 || porta > 65535) {
        r.configuracaoInvalida = true;
        r.mensagemFinal = QStringLiteral("Configuração de e-mail inválida");
        erro(r.mensagemFinal);
        return r;
    }
    QString recusa;
    // A refusal text ends the run. An empty `cfg` without a refusal does not: each title that gets
    // as far as the recipient check is then counted as not sent.
    const std::optional<net::ConfiguracaoSmtp> cfg = config::ConfiguracaoEmail(&recusa);
    if (!recusa.isEmpty()) {
        r.mensagemFinal = recusa;
        erro(r.mensagemFinal);
        return r;
    }
    EmpresaCobranca empresa;
    try {
        empresa = LerEmpresaCobranca(m_banco);
    } catch (const db::Error& e) {
        r.mensagemFinal = QString::fromUtf8(e.what());
        erro(r.mensagemFinal);
        return r;
    }
    // A private folder of this run (owner only), one sub-folder per title:
    // the file name the payer sees may repeat, the path never does.
    QTemporaryDir pasta(QDir::temp().filePath(QStringLiteral("pradomeris-boletos-XXXXXX")));
    // QTemporaryDir deletes the folder and its contents when the function returns, which also
    // clears files that a `continue` left behind.
    if (!pasta.isValid()) {
        r.mensagemFinal = QStringLiteral("Não foi possível criar a pasta temporária dos boletos.");
        erro(r.mensagemFinal);
        return r;
    }
    // Counts the titles taken up, skipped ones included. It feeds the progress call and also names
    // the title's sub-folder, so it must grow for every title.
    int n = 0;
    for (qint64 chave2 : chaves2) {
        if (progresso) progresso(n, int(chaves2.size()));
        ++n;
        std::optional<TituloReceber> t;
        try {
            t = LerTituloReceber(m_banco, chave2);
        } catch (const db::Error& e) {
            ++r.falhas;
            erro(QString::fromUtf8(e.what()));
            continue;
        }
        // A title that no longer exists is passed over without a message and enters none of the
        // three counts.
        if (!t) continue;
        if (t->NossoNumero.trimmed().isEmpty() || !t->Cobranca.isValid()) {
            ++r.naoEnviados;
            aviso(QStringLiteral("Título ") + t->Documento + QStringLiteral(" não possue nosso número ou cobrança, não será enviado"));
            continue;
        }
        QStringList recusados;
        const QStringList para = DestinatariosEmailBoleto(t->EMail, &recusados);
        for (const QString& x : recusados)
            aviso(QStringLiteral("Endereço de e-mail inválido do título %1, deixado de fora: %2").arg(t->Documento, x));
        if (!cfg || para.isEmpty() || empresa.Email.trimmed().isEmpty()) {
            ++r.naoEnviados;
            aviso(QStringLiteral("Email não configurado corretamente"));
            continue;
        }
        const QString sub = QString::number(n);
        if (!QDir(pasta.path()).mkdir(sub)) {
            ++r.falhas;
            erro(QStringLiteral("Não foi possível criar a pasta temporária dos boletos."));
            continue;
        }
        const QString arquivo = QDir(pasta.filePath(sub)).filePath(NomeAnexoBoleto(t->Cliente));
        // The slip printer in its e-mail mode: the title's own bearer, the
        // layout slip to the PDF; any other paper is passed over unchanged.
        PedidoDuplicataReceber p;
        p.atual = chave2;
        p.impressoraBoleto = impressoraBoleto;
        p.textos = textos;
        p.pdfEmail = arquivo;
        DuplicataReceber slip(m_banco, m_saida);
        slip.hoje = hoje;
        slip.aviso = aviso;
        slip.erro = erro;
        ResultadoDuplicataReceber impresso;
        QString falha;
        {
            // The block limits the wait cursor to printing and sending, so the messages below
            // appear after it is gone.
            ui::CursorEspera ocupado;
            impresso = slip.Executar(p, pai);
            // `impresso` alone is not enough, since the PDF must really be there to be attached.
            // `cfg` was checked above, and an empty return from `enviar` means success.
            if (impresso.impresso && QFile::exists(arquivo))
                falha = enviar(*cfg, MensagemEmailBoleto(empresa, *t, para, arquivo));
        }
        if (!impresso.impresso || !QFile::exists(arquivo)) {
            ++r.naoEnviados;
            aviso(QStringLiteral("Título %1 não enviado: %2")
                      .arg(t->Documento, impresso.erro.isEmpty() ? QStringLiteral("o boleto não foi gerado.") : impresso.erro));
            QFile::remove(arquivo);
            continue;
        }
        // The follow-up is written only after the mail has gone. If writing it fails, the title
        // counts under `falhas` although the payer has received the message.
        if (falha.isEmpty()) {
            try {
                receivables::AdicionarAcompanhamentoCobranca(m_banco, chave2, QStringLiteral("Enviado email de cobrança"),
                                                             responsavel);
            } catch (const db::Error& e) {
                falha = QString::fromUtf8(e.what());
            }
        }
        if (falha.isEmpty()) {
            ++r.enviados;
        } else {
            ++r.falhas;
            erro(QStringLiteral("Ocorreu um erro ao tentar enviar Pedido por EMail.") + u'\r' + QStringLiteral("Erro: ") + falha);
        }
        QFile::remove(arquivo);
    }
    if (progresso) progresso(n, int(chaves2.size()));
    // Titles not found are missing from this total, so a run can still end in the success message.
    // With nothing counted, the summary shows three zeros.
    const int total = r.enviados + r.naoEnviados + r.falhas;
    if (total > 0 && r.enviados == total)
        r.mensagemFinal = QStringLiteral("Processo realizado com sucesso");
    else
        r.mensagemFinal = QStringLiteral("E-mails de cobrança: %1 enviado(s), %2 não enviado(s), %3 com erro.")
                              .arg(r.enviados)
                              .arg(r.naoEnviados)
                              .arg(r.falhas);
    aviso(r.mensagemFinal);
    return r;
}
