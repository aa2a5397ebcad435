/*
 * Backs up the configured SQL Server database into one file per weekday. The start-up step makes
 * the backup only when today's file is not there yet and then keeps a copy in a local folder; the
 * command makes a new one at each request and copies nothing. Both take their settings from
 * LerConfiguracao and send the statement through an Executor, and both report through a Resultado
 * that the outermost functions show to the user.
 */
#include "core/Backup.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Configuracao.h"
#include "core/AjustesInstalacao.h"
#include "core/JanelaPrincipal.h"
#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSysInfo>

namespace backup {

// A weekday's file is replaced a week later, so at most seven stand side by side. Wednesday is day
// 3 and takes index 2, ".qua"; an invalid date has day 0 and gives an empty suffix.
QString Sufixo(const QDate& dia)
{
    static const char* const sufixos[] = {".seg", ".ter", ".qua", ".qui", ".sex", ".sab", ".dom"};
    const int d = dia.dayOfWeek();   // 1 Monday .. 7 Sunday
    return d >= 1 && d <= 7 ? QString::fromLatin1(sufixos[d - 1]) : QString();
}

// Returns the trimmed name in brackets, ready to stand in a statement, or nullopt when it cannot
// be used.
std::optional<QString> IdentificadorBanco(const QString& nome)
{
    const QString n = nome.trimmed();
    // A database name is also the backup file's name: nothing a file name or
    // a path cannot hold, and the server's limit of 128 characters.
    if (n.isEmpty() || n.size() > 128) return std::nullopt;
    for (QChar c : n)
        if (c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c)) return std::nullopt;
    QString id = n;
    // A closing bracket inside the name would end the identifier early, so it is doubled: a]b
    // becomes [a]]b].
    id.replace(QStringLiteral("]"), QStringLiteral("]]"));
    return QStringLiteral("[") + id + QStringLiteral("]");
}

// Makes a SQL text literal; an apostrophe inside is doubled so that it does not end the literal.
QString EntreApostrofos(const QString& texto)
{
    QString t = texto;
    t.replace(QStringLiteral("'"), QStringLiteral("''"));
    return QStringLiteral("'") + t + QStringLiteral("'");
}

// The identifier goes in as it stands and must come from IdentificadorBanco; the file name is
// quoted here. WITH FORMAT makes the server start the file anew instead of appending to the
// backups it holds.
QString Instrucao(const QString& identificadorBanco, const QString& arquivo)
{
    return QStringLiteral("BACKUP DATABASE ") + identificadorBanco + QStringLiteral("\n")
        + QStringLiteral("TO DISK = ") + EntreApostrofos(arquivo) + QStringLiteral("\n")
        + QStringLiteral("WITH FORMAT,\n")
        + QStringLiteral("NAME = ") + EntreApostrofos(QStringLiteral("Backup automático"));
}

QString PastaLocalPadrao() { return QDir(config::PastaTrabalho()).filePath(QStringLiteral("Backup")); }

// The flag only decides which default a missing backup folder takes; every other value is the same
// for both uses.
Configuracao LerConfiguracao(bool paraComando)
{
    const config::AjustesInstalacao& a = config::Instalacao();
    Configuracao c;
    c.tipoBancoDados = a.TipoBancoDados;
    c.nomeBanco = a.Caminho;
    c.pasta = paraComando ? a.CaminhoBackupComando() : a.CaminhoBackupAutomatico();
    c.pastaLocal = a.CaminhoBackupLocal;   // empty: PastaLocalPadrao()
    c.computador = QSysInfo::machineHostName();
    return c;
}

// The separator the folder is written with: a server folder keeps its
// backslashes.
QString Juntar(const QString& pasta, const QString& nome)
{
    // Backslash only when the folder has backslashes and no slash; a folder with both, or with
    // neither, is joined with a slash.
    const QChar sep = pasta.contains(u'\\') && !pasta.contains(u'/') ? u'\\' : u'/';
    QString p = pasta;
    while (p.endsWith(sep) && p.size() > 1) p.chop(1);
    return p + sep + nome;
}

namespace {

// Telling today's file from last week's needs the modification date, since both have the same
// name.
bool deHoje(const QString& arquivo, const QDate& hoje)
{
    const QFileInfo fi(arquivo);
    return fi.exists() && fi.lastModified().date() == hoje;
}

// Replaces `destino` by `temporario` (both on one folder); false when not done.
bool substituir(const QString& temporario, const QString& destino)
{
    // Checked first, so the old file is not removed when there is no new one to take its place.
    // QFile::rename does not overwrite, hence the removal before it.
    if (!QFileInfo::exists(temporario)) return false;
    if (QFileInfo::exists(destino) && !QFile::remove(destino)) return false;
    return QFile::rename(temporario, destino);
}

// Runs the backup into a temporary name beside the weekday's file, which is
// replaced only when the server finished; a failed backup keeps the old file.
// Empty text: done; else the server's error.
QString executarBackup(const QString& identificador, const QString& arquivo, Executor& executor)
{
    const QString temporario = arquivo + QStringLiteral(".tmp");
    // A leftover from an interrupted run must go, or substituir could take it for the new backup.
    QFile::remove(temporario);
    try {
        // The server writes this path and the program then looks for it, so the folder must lead
        // to the same place from both computers.
        executor.Executar(Instrucao(identificador, temporario));
    } catch (const db::Error& e) {
        QFile::remove(temporario);
        return e.mensagem();
    }
    if (!substituir(temporario, arquivo))
        return QStringLiteral("O arquivo \"%1\" não pôde ser substituído pela cópia nova.").arg(QDir::toNativeSeparators(arquivo));
    return {};
}

}

// Folder \\srv\bk and database Loja on a Monday give \\srv\bk\Loja.seg. The name is not checked
// here: callers pass it through IdentificadorBanco first.
QString ArquivoServidor(const Configuracao& c, const QDate& dia)
{
    return Juntar(c.pasta, c.nomeBanco.trimmed() + Sufixo(dia));
}

// True only for a network path whose server is this computer, upper and lower case alike. With
// computer SRV1, \\srv1\bk matches and \\SRV10\bk does not; a drive path gives false.
bool PastaNesteComputador(const QString& pasta, const QString& computador)
{
    if (computador.isEmpty() || pasta.size() < 2 + computador.size()) return false;
    const QString inicio = pasta.left(2);
    if (inicio != u"\\\\" && inicio != u"//") return false;
    const QString resto = pasta.mid(2);
    // The whole server name, not only its first letters.
    const qsizetype fim = resto.indexOf(QRegularExpression(QStringLiteral("[\\\\/]")));
    const QString servidor = fim < 0 ? resto : resto.left(fim);
    return servidor.compare(computador, Qt::CaseInsensitive) == 0;
}

// Other back-ends and a folder set to Vazio return an empty result, so start-up says nothing about
// them.
Resultado BackupAutomatico(const Configuracao& c, Executor& executor, const QDate& hoje)
{
    Resultado r;
    if (c.tipoBancoDados != u"MSSQL") return r;
    if (c.pasta == Vazio) return r;
    const std::optional<QString> id = IdentificadorBanco(c.nomeBanco);
    if (!id) {
        r.mensagens << MensagemServidor;
        return r;
    }
    const QString s = ArquivoServidor(c, hoje);
    // A file already made today skips only the backup; the local copy below is still tried, so one
    // missed at an earlier start is made up for.
    if (!deHoje(s, hoje)) {
        if (!executarBackup(*id, s, executor).isEmpty()) r.mensagens << MensagemServidor;
        else r.executou = true;
    }
    // Without a server file there is nothing to copy: the start-up goes on
    // with the message above.
    if (!QFileInfo::exists(s)) return r;

    const QString pastaLocal = c.pastaLocal.isEmpty() ? PastaLocalPadrao() : c.pastaLocal;
    const QString copia = Juntar(pastaLocal, c.nomeBanco.trimmed() + Sufixo(hoje));
    if (deHoje(copia, hoje)) return r;
    // mkpath also succeeds when the folder already exists. A failure here goes into erroFatal,
    // apart from the ordinary messages.
    if (!QDir().mkpath(pastaLocal)) {
        r.erroFatal = QStringLiteral("Favor criar manualmente a pasta local \"%1\"").arg(QDir::toNativeSeparators(pastaLocal));
        return r;
    }
    // The server writes into a folder of this computer: its file is local already.
    if (PastaNesteComputador(c.pasta, c.computador)) return r;
    // Both names may lead to one file without a network path, for instance when the two folders
    // are the same; nothing needs copying then.
    if (QFileInfo(s).absoluteFilePath() == QFileInfo(copia).absoluteFilePath()) return r;
    const QString temporario = copia + QStringLiteral(".tmp");
    QFile::remove(temporario);
    // The replacement is tried only after a complete copy, so a copy cut short never stands under
    // the weekday's name.
    if (!QFile::copy(s, temporario) || !substituir(temporario, copia)) {
        QFile::remove(temporario);
        r.erroFatal = QStringLiteral("Favor configurar o caminho do backup corretamente (") + s + QStringLiteral(")");
    }
    return r;
}

// Does not look at the date of an existing file: a second request on the same day replaces the
// first backup. Each refusal leaves one message and executou false.
Resultado CopiaSeguranca(const Configuracao& c, Executor& executor, const QDate& hoje, bool peloUpload)
{
    Resultado r;
    if (c.tipoBancoDados == u"Standard") {
        r.mensagens << MensagemStandard;
        return r;
    }
    if (c.tipoBancoDados == u"Interbase") {
        r.mensagens << MensagemInterbase;
        return r;
    }
    // A blank folder is refused too, because Juntar would turn it into a path at the root, such as
    // /Loja.seg.
    if (c.pasta == Invalido || c.pasta.trimmed().isEmpty()) {
        r.mensagens << MensagemInvalido;
        return r;
    }
    if (c.pasta == Vazio) {
        r.mensagens << MensagemVazio;
        return r;
    }
    const std::optional<QString> id = IdentificadorBanco(c.nomeBanco);
    if (!id) {
        r.mensagens << QStringLiteral("O nome do banco de dados \"%1\" (chave Caminho da seção [BDados]) não é válido.")
                           .arg(c.nomeBanco);
        return r;
    }
    const QString s = ArquivoServidor(c, hoje);
    // The person who asked sees the server's own error text, where the start-up shows a fixed
    // message.
    if (const QString erro = executarBackup(*id, s, executor); !erro.isEmpty()) {
        r.mensagens << erro;
        return r;
    }
    r.executou = true;
    // For an upload only the success message is left out; failures are still reported.
    if (!peloUpload) r.mensagens << QStringLiteral("Arquivo ") + s + QStringLiteral(" criado com sucesso.");
    return r;
}

namespace {

// SQL Server refuses BACKUP DATABASE inside a transaction, so Database1 must have none open when
// this runs.
class ExecutorServidor : public Executor {
public:
    void Executar(const QString& instrucao) override { db::sql::execDirect(bd::Bancos().Database1, instrucao); }
};

}

bool TMICopiaSegurancaClick(bool peloUpload)
{
    ExecutorServidor executor;
    const Resultado r = CopiaSeguranca(LerConfiguracao(true), executor, QDate::currentDate(), peloUpload);
    // The same list carries success or refusal; executou decides between a plain message and a
    // warning.
    for (const QString& m : r.mensagens) {
        if (r.executou) ui::ShowMessage(m);
        else ui::MessageDlg(m, ui::TipoMensagem::Aviso, {ui::Botao::OK});
    }
    return r.executou;
}

void RegistrarInicio()
{
    comandos::RegistrarRotina(QStringLiteral("CopiaSeguranca"), [] { TMICopiaSegurancaClick(false); });
    principal::RegistrarPassoCriacao(
        [](principal::JanelaPrincipal&) -> QString {
            ExecutorServidor executor;
            const Resultado r = BackupAutomatico(LerConfiguracao(false), executor, QDate::currentDate());
            for (const QString& m : r.mensagens) ui::ShowMessage(m);
            // Only a failed local folder or local copy gives text here; a failed server backup has
            // been shown above and returns empty.
            return r.erroFatal;
        },
        QStringLiteral("backup"));
}

}
