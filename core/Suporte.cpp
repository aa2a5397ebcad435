/*
 * Runs the two exchanges with the support server and checks what they depend on. LerServidor and
 * LerConfiguracao supply the settings; EnviarDados makes a backup, zips the day's file and uploads
 * it; PrepararAtualizacao downloads a package, checks its signature with AssinaturaValida and only
 * then extracts it. Both runs stop at the first failed step and report through a result object of
 * texts and flags, which the caller shows and acts on.
 */
#include "core/Suporte.h"

#include "core/AjustesInstalacao.h"

#include "core/Backup.h"
#include "platform/ini/Segredos.h"
#include "platform/zip/ArquivoZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sodium.h>

namespace suporte {

namespace {

const QString kSecaoSuporte = QStringLiteral("Suporte");

// Blank text and whatever IniFile::NaoConfigurado recognises both count as not set, so callers
// need a single test.
bool configuradoSuporte(const QString& v) { return !v.trimmed().isEmpty() && !IniFile::NaoConfigurado(v); }

// Removes the staging folder and everything in it.
void descartarSuporte(const QString& pasta)
{
    // An empty path must not reach QDir, which takes it as the current directory: the recursive
    // removal would then empty the folder the program runs in.
    if (!pasta.isEmpty()) QDir(pasta).removeRecursively();
}

}

QString MensagemProblemaEnvio(const QString& arquivo)
{
    return QStringLiteral("Problemas ao enviar arquivo \"") + arquivo + u'"';
}

QString MensagemProblemaDownload() { return QStringLiteral("Problemas ao descarregar arquivo \"") + NomePacote + u'"'; }

Configuracao LerConfiguracao()
{
    const config::AjustesInstalacao& a = config::Instalacao();
    Configuracao c;
    c.caminhoBackup = a.CaminhoBackupSuporte();
    c.caminho = a.Caminho;
    c.sistema = a.Sistema;
    return c;
}

// The order matters: the file must exist and be closed to other users before any value is taken
// from it. Each refusal leaves through `falhar`, which fills `problema` only when the caller
// passed one and returns nullopt, so a half-filled Servidor never gets out.
std::optional<Servidor> LerServidor(const QString& arquivo, QString* problema)
{
    const auto falhar = [&](const QString& texto) -> std::optional<Servidor> {
        if (problema) *problema = texto;
        return std::nullopt;
    };
    const QString nome = QDir::toNativeSeparators(arquivo);
    if (!QFileInfo::exists(arquivo))
        return falhar(QStringLiteral("O servidor de suporte não está configurado (seção [Suporte] de %1).").arg(nome));
    // Not only the password: the section names the program run on an update
    // and the key that signs it, so the whole file must be its owner's alone.
    if (segredos::OutrosAcessam(arquivo))
        return falhar(QStringLiteral("O arquivo %1 guarda a senha do servidor de suporte e não pode ser lido por outros "
                                     "usuários: deixe-o só para o seu dono (permissão 600).")
                          .arg(nome));
    IniFile ini(arquivo);
    if (!ini.Problema().isEmpty()) return falhar(ini.Problema());
    Servidor s;
    QString recusa;
    s.transferencia.senha = segredos::Ler(arquivo, kSecaoSuporte, QStringLiteral("Senha"), &recusa);
    if (!recusa.isEmpty()) return falhar(recusa);
    s.transferencia.url = ini.ReadString(kSecaoSuporte, QStringLiteral("Servidor"), QString()).trimmed();
    s.transferencia.usuario = ini.ReadString(kSecaoSuporte, QStringLiteral("Usuario"), QString()).trimmed();
    const QString ca = ini.ReadString(kSecaoSuporte, QStringLiteral("ArquivoCA"), QString()).trimmed();
    // Left at its default when not configured, so a blank setting is not passed on as a file name.
    if (configuradoSuporte(ca)) s.transferencia.arquivoCA = ca;
    s.chavePublica = ini.ReadString(kSecaoSuporte, QStringLiteral("ChavePublica"), QString()).trimmed();
    s.atualizador = ini.ReadString(kSecaoSuporte, QStringLiteral("Atualizador"), QString()).trimmed();
    if (!configuradoSuporte(s.transferencia.url))
        return falhar(QStringLiteral("O servidor de suporte não está configurado (seção [Suporte] de %1).").arg(nome));
    if (!net::UrlSegura(s.transferencia.url))
        return falhar(QStringLiteral("O endereço do servidor de suporte deve usar conexão segura (ftps:// ou https://)."));
    return s;
}

QString NomeEmpresa(const QString& razaoSocial)
{
    QString r;
    // The cut to 20 comes before the filter, so dropped characters still use up places. "Comercial
    // A&B Ltda. Filial" is cut to "Comercial A&B Ltda. " and gives "Comercial AB Ltda ", 18
    // characters with the last blank kept.
    for (QChar c : razaoSocial.left(20))
        if (c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_') r += c;
    return r;
}

QString ArquivoBackup(const Configuracao& c, const QDate& dia)
{
    backup::Configuracao b;
    b.pasta = c.caminhoBackup;
    b.nomeBanco = c.caminho;
    return backup::ArquivoServidor(b, dia);
}

QString ArquivoEnvio(const Configuracao& c, const QString& razaoSocial)
{
    return backup::Juntar(c.caminhoBackup, QStringLiteral("BKP") + NomeEmpresa(razaoSocial) + QStringLiteral(".zip"));
}

// Built from the same NomeEmpresa as ArquivoEnvio, so the local and the remote archive have the
// same file name.
QString RemotoEnvio(const QString& razaoSocial)
{
    return QStringLiteral("/Web/Upload/BKP") + NomeEmpresa(razaoSocial) + QStringLiteral(".zip");
}

// A missing folder or a missing backup file keeps the window open (`fecharJanela` false). Failures
// from the connection onwards leave it true, so the window may close once the messages have been
// shown.
Resultado EnviarDados(const Configuracao& c, AmbienteEnvio& a)
{
    Resultado r;
    // Without a backup folder the backup command has nothing to do either:
    // the folder is checked first, so that only this window's message shows.
    if (c.caminhoBackup == Vazio) {
        r.mensagens << MensagemBackupNaoConfigurado;
        r.fecharJanela = false;
        return r;
    }
    // The second marker stops the run just as the first does, but adds no message.
    if (c.caminhoBackup == Vazio2) {
        r.fecharJanela = false;
        return r;
    }
    // The command returns nothing, so its outcome is read from the day's file being there
    // afterwards. An unset function is skipped and the same test decides.
    if (a.copiaSeguranca) a.copiaSeguranca();
    const QString arquivoBackup = ArquivoBackup(c, a.hoje);
    if (!QFileInfo(QDir::fromNativeSeparators(arquivoBackup)).isFile()) {
        r.mensagens << MensagemProblemaBackup;
        r.fecharJanela = false;
        return r;
    }
    if (!a.transferencia) {
        r.mensagens << (a.problemaServidor.isEmpty() ? MensagemFalhaConexao : a.problemaServidor);
        return r;
    }
    if (!a.transferencia->Conectar()) {
        r.mensagens << MensagemFalhaConexao;
        return r;
    }
    const QString arquivo = ArquivoEnvio(c, a.razaoSocial);
    const QString erroZip = arquivozip::Compactar(QDir::fromNativeSeparators(arquivo), QDir::fromNativeSeparators(c.caminhoBackup),
                                           {QDir::fromNativeSeparators(arquivoBackup)});
    if (!erroZip.isEmpty()) {
        r.mensagens << erroZip;
        return r;
    }
    const net::ResultadoTransferencia envio =
        a.transferencia->Enviar(QDir::fromNativeSeparators(arquivo), RemotoEnvio(a.razaoSocial), a.progresso);
    // Tested before the failure below, so that a transfer the user cancelled brings no error
    // message.
    if (envio.cancelada) {
        r.cancelado = true;
        return r;
    }
    if (!envio) r.mensagens << MensagemProblemaEnvio(arquivo);
    return r;
}

bool AssinaturaValida(const QString& arquivo, const QByteArray& assinatura, const QString& chavePublica)
{
    // sodium_init gives 0 the first time and 1 when it has already run; only a negative value is a
    // failure, so repeated calls are fine.
    if (sodium_init() < 0) return false;
    const QByteArray chave = QByteArray::fromBase64(chavePublica.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // A raw signature is taken as it stands: its bytes are random and may
    // well begin or end with what looks like white space. Only the text
    // (base64) form is trimmed.
    QByteArray sig = assinatura;
    // The length tells the two forms apart: a raw signature has 64 bytes, while the base64 text of
    // 64 bytes has 88 characters.
    if (sig.size() != crypto_sign_BYTES)
        sig = QByteArray::fromBase64(assinatura.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (chave.size() != crypto_sign_PUBLICKEYBYTES || sig.size() != crypto_sign_BYTES) return false;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const qint64 tamanho = f.size();
    const uchar* dados = tamanho > 0 ? f.map(0, tamanho) : nullptr;
    QByteArray lido;
    if (!dados && tamanho > 0) {
        lido = f.readAll();
        dados = reinterpret_cast<const uchar*>(lido.constData());
    }
    // An empty file has nothing to map; the verification still gets a valid pointer, with a length
    // of zero.
    static const uchar vazio = 0;
    return crypto_sign_verify_detached(reinterpret_cast<const uchar*>(sig.constData()), dados ? dados : &vazio,
                                       quint64(tamanho), reinterpret_cast<const uchar*>(chave.constData()))
        == 0;
}

// `pastaPreparada` is filled on the last path only, after download, signature and extraction have
// all succeeded, so a caller can take a non-empty value as leave to start the updater. Failures
// after the download begins remove the staging folder before returning.
ResultadoAtualizacao PrepararAtualizacao(const Configuracao& c, const Servidor& s, net::Transferencia& t,
                                         const QString& pastaTrabalho, const net::ProgressoTransferencia& progresso)
{
    ResultadoAtualizacao r;
    if (!t.Conectar()) {
        r.mensagens << MensagemFalhaConexao;
        return r;
    }
    if (c.sistema.trimmed().isEmpty() || c.sistema == SistemaInvalido) {
        r.mensagens << MensagemSistemaInvalido;
        return r;
    }
    if (!configuradoSuporte(s.chavePublica) || !configuradoSuporte(s.atualizador)) {
        r.mensagens << QStringLiteral("A atualização não está configurada: informe ChavePublica e Atualizador na seção "
                                      "[Suporte] do arquivo de configuração do usuário.");
        return r;
    }
    // A staging folder of its own, emptied first: what an earlier run left
    // there is never handed to the updater.
    const QString preparo = QDir(pastaTrabalho).filePath(QStringLiteral("Atualizacao"));
    descartarSuporte(preparo);
    if (!QDir().mkpath(preparo)) {
        r.mensagens << QStringLiteral("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(preparo));
        return r;
    }
    const QString pacote = QDir(preparo).filePath(NomePacote);
    const QString assinatura = pacote + QStringLiteral(".sig");
    net::ResultadoTransferencia baixa = t.Baixar(RemotoPacote, pacote, progresso);
    // The signature is fetched only if the package arrived, and `baixa` then holds the last
    // result, so one test below covers both downloads.
    if (baixa) baixa = t.Baixar(RemotoAssinatura, assinatura, {});
    if (!baixa) {
        descartarSuporte(preparo);
        if (baixa.cancelada) r.cancelado = true;
        else r.mensagens << MensagemProblemaDownload();
        return r;
    }
    QFile fa(assinatura);
    // The limit of 4096 bytes is ample for either form of signature and keeps a wrong file from
    // being loaded whole. A file that cannot be opened gives an empty array, which fails the size
    // check in AssinaturaValida.
    const QByteArray sig = fa.open(QIODevice::ReadOnly) ? fa.read(4096) : QByteArray();
    fa.close();
    if (!AssinaturaValida(pacote, sig, s.chavePublica)) {
        descartarSuporte(preparo);
        r.mensagens << MensagemAssinaturaInvalida;
        return r;
    }
    const QString arquivos = QDir(preparo).filePath(QStringLiteral("arquivos"));
    const QString erro = arquivozip::ExtrairSeguro(pacote, arquivos);
    if (!erro.isEmpty()) {
        descartarSuporte(preparo);
        r.mensagens << MensagemPacoteRecusado + erro;
        return r;
    }
    // The archive and its signature lie beside "arquivos", not in it; once extracted they are no
    // longer needed.
    QFile::remove(pacote);
    QFile::remove(assinatura);
    r.pastaPreparada = arquivos;
    return r;
}

}
