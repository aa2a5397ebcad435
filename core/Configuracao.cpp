/*
 * Gathers the start-up settings from the ini file, the secrets file and the path file into one
 * result. `LerConfiguracaoInicial` copies and checks the ini values, takes the server password
 * only for the back-end in use, and adds the two bank folders last. Problems are collected as
 * messages rather than thrown, so one start can report several at once; the caller looks at `ok()`
 * before using the values. The working folder is shared state that decides where the path file is
 * looked for, so it must be set before the reading.
 */
#include "core/Configuracao.h"

#include "platform/ini/IniFile.h"
#include "platform/ini/Segredos.h"
#include "platform/net/EmailSmtp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace config {

namespace {
QString g_pasta;

// The server's password lives in the user's own secrets file, beside the
// e-mail password, and is taken from it only while no one else can read or
// change that file. An older installation keeps it in the shared ini file:
// still read, and the user is told when others can read it there.
QString lerSenhaServidor(const char* chave, ResultadoLeitura& r)
{
    const QString secao = QStringLiteral("BDados");
    const QString segredos = ArquivoSegredos();
    QString problema;
    const QString senha = segredos::Ler(segredos, secao, QString::fromLatin1(chave), &problema);
    // A problem with the secrets file ends the search: the ini file is not tried in its place, and
    // the added error makes `ok()` false.
    if (!problema.isEmpty()) {
        r.erros << problema + QStringLiteral(" Depois, inicie o sistema de novo.");
        return {};
    }
    if (!senha.isEmpty()) return senha;
    const QString antiga = SenhaNoArquivoIni("BDados", chave);
    if (!antiga.isEmpty() && segredos::OutrosAcessam(CaminhoArquivoIni()))
        r.avisos << QStringLiteral("A senha do servidor de banco de dados (chave %1 da seção [%2]) está no arquivo \"%3\", "
                                   "que outros usuários do computador podem ler. Mova-a para a seção [%2] do arquivo "
                                   "\"%4\", acessível só ao seu dono (veja o README).")
                        .arg(QString::fromLatin1(chave), secao, QDir::toNativeSeparators(CaminhoArquivoIni()),
                             QDir::toNativeSeparators(segredos));
    // May be empty when neither file has the password; no error is added for that here.
    return antiga;
}
}

QString ArquivoSegredos() { return net::ArquivoSegredosUsuario(); }

std::optional<net::ConfiguracaoSmtp> ConfiguracaoEmail(QString* problema)
{
    const AjustesInstalacao& a = Instalacao();
    net::AjustesSmtp s;
    s.smtp = a.EMailSmtp;
    s.usuario = a.EMailUserID;
    s.autenticar = a.EMailAutenticar;
    s.ssl = a.EMailSSL;
    s.porta = a.EMailPorta;
    s.arquivoCA = a.EMailArquivoCA;
    // Passed as a function, so the older ini password is read only if `ConfiguracaoSmtpDe` asks
    // for it.
    s.senhaAntiga = [] { return SenhaNoArquivoIni("EMail", "Senha"); };
    return net::ConfiguracaoSmtpDe(s, problema);
}

// While no folder is set, this follows the process's current folder at each call.
QString PastaTrabalho() { return g_pasta.isEmpty() ? QDir::currentPath() : g_pasta; }
void DefinirPastaTrabalho(const QString& pasta) { g_pasta = pasta; }

QDate LerDataCurta(const QString& texto)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})\\s*$"));
    auto m = re.match(texto);
    if (!m.hasMatch()) return {};
    int ano = m.captured(3).toInt();
    // Two-digit years split at 50: "5/3/49" is 2049 and "5/3/50" is 1950. Four digits are taken as
    // written.
    if (m.captured(3).size() == 2) ano += ano < 50 ? 2000 : 1900;
    // The pattern checks only the shape; QDate turns an impossible day such as 31/02/2024 into an
    // invalid date.
    return QDate(ano, m.captured(2).toInt(), m.captured(1).toInt());
}

Caminhos LerArquivoCaminhos(const QString& arquivo)
{
    Caminhos c;
    QString problema;
    std::optional<QStringList> lidas = IniFile::LinhasTexto(arquivo, &problema);
    if (!lidas) {
        // `problema` tells a file that could not be read properly from one that is simply not
        // there, and each gets its own warning.
        c.aviso = !problema.isEmpty()
            ? problema + QStringLiteral(" As pastas de remessa e retorno bancário ficam em branco.")
            : QStringLiteral("Arquivo de caminhos \"%1\" não encontrado: as pastas de remessa e retorno "
                             "bancário ficam em branco.").arg(QDir::toNativeSeparators(arquivo));
        return c;
    }
    QStringList linhas = *lidas;
    // Blanks typed after a folder are not part of it.
    for (QString& l : linhas) {
        qsizetype fim = l.size();
        while (fim > 0 && l[fim - 1].isSpace()) --fim;
        l.truncate(fim);
    }
    // Only a warning, and what is there is still used: a file of three lines gives `remessa` and
    // leaves `retorno` empty.
    if (linhas.size() < 4) {
        c.aviso = QStringLiteral("O arquivo de caminhos \"%1\" tem %2 linha(s); são necessárias 4 (linha 3: pasta "
                                 "de remessa, linha 4: pasta de retorno). As pastas ausentes ficam em branco.")
                      .arg(QDir::toNativeSeparators(arquivo))
                      .arg(linhas.size());
    }
    if (linhas.size() >= 3) c.remessa = linhas[2];
    if (linhas.size() >= 4) c.retorno = linhas[3];
    return c;
}

ResultadoLeitura LerConfiguracaoInicial()
{
    ResultadoLeitura r;
    ConfiguracaoInicial& v = r.valores;
    const LeituraIni lida = LerArquivoIni();
    const QString nomeIni = QDir::toNativeSeparators(CaminhoArquivoIni());
    // With the ini file unreadable there is nothing to check, so this one error is returned alone,
    // and neither the password nor the path file is read.
    if (!lida.problema.isEmpty()) {
        r.erros << lida.problema;
        return r;
    }
    r.iniAusente = lida.ausente;
    r.ajustes = lida.ajustes;
    // A reference into `r`, not a copy: the folders written to `r.ajustes` further down are seen
    // through it too.
    const AjustesInstalacao& a = r.ajustes;
    auto erroChave = [&](const QString& secao, const QString& chave, const QString& valor, const QString& esperado) {
        r.erros << QStringLiteral("Valor inválido \"%1\" na chave %2 da seção [%3] do arquivo \"%4\": %5.")
                       .arg(valor, chave, secao, nomeIni, esperado);
    };

    v.TipoBancoDados = a.TipoBancoDados;
    // Compared exactly, upper and lower case included. A wrong type is recorded and the checks go
    // on, but no server password is read for it.
    if (v.TipoBancoDados != u"Standard" && v.TipoBancoDados != u"Interbase" && v.TipoBancoDados != u"MSSQL")
        erroChave(QStringLiteral("BDados"), QStringLiteral("Tipo"), v.TipoBancoDados,
                  QStringLiteral("use Standard, Interbase ou MSSQL"));
    v.Caminho = a.Caminho;
    v.Caminho2 = a.Caminho2;
    v.Caminho3 = a.Caminho3;
    v.NomeAlias = a.NomeAlias;
    v.NomeAlias2 = a.NomeAlias2;
    // A key written without a value names no database.
    auto vazia = [&](const QString& chave, const QString& valor, bool usada) {
        if (usada && valor.trimmed().isEmpty())
            r.erros << QStringLiteral("A chave %1 da seção [BDados] do arquivo \"%2\" está vazia: informe a pasta de dados "
                                      "ou o servidor do banco de dados.").arg(chave, nomeIni);
    };
    vazia(QStringLiteral("Caminho"), v.Caminho, true);
    // The second and third folders are required only when their alias differs from the name tested
    // here; with NomeAlias "Confeccao2" an empty Caminho2 passes.
    vazia(QStringLiteral("Caminho2"), v.Caminho2, v.NomeAlias != u"Confeccao2");
    vazia(QStringLiteral("Caminho3"), v.Caminho3, v.NomeAlias2 != u"Confeccao3");

    v.UltimoEstoque = LerDataCurta(a.UltimoEstoque);
    if (!v.UltimoEstoque.isValid())
        erroChave(QStringLiteral("BDados"), QStringLiteral("UltimoEstoque"), a.UltimoEstoque, QStringLiteral("informe uma data dd/mm/aaaa"));

    v.ImpressoraDOS = a.ImpressoraDOS;
    v.Embalagem = a.Embalagem;
    // Errors `LerArquivoIni` found in single keys join the list here, after those of the database
    // keys.
    r.erros << lida.erros;   // TipoCheque, CopiasCheque
    v.TipoCheque = a.TipoCheque;
    v.CopiasCheque = a.CopiasCheque;

    // "Standard" takes neither branch, so its user and password stay empty and the secrets file is
    // not opened.
    if (v.TipoBancoDados == u"Interbase") {
        v.UsuarioServidor = a.UsuarioInterbase;
        v.SenhaServidor = lerSenhaServidor("SenhaInterbase", r);
    } else if (v.TipoBancoDados == u"MSSQL") {
        v.UsuarioServidor = a.UsuarioMSSQL;
        v.SenhaServidor = lerSenhaServidor("SenhaMSSQL", r);
    }

    Caminhos c = LerArquivoCaminhos(QDir(PastaTrabalho()).filePath(ArquivoCaminhos));
    // Written to both structures, since `valores` and `ajustes` each carry the folders and must
    // agree.
    v.CaminhoRemessa = r.ajustes.CaminhoRemessa = c.remessa;
    v.CaminhoRetorno = r.ajustes.CaminhoRetorno = c.retorno;
    if (!c.aviso.isEmpty()) r.avisos << c.aviso;
    return r;
}

// With `hoje` 15/03/2024 the limit is 29/02/2024: a stored 31/01/2024 is replaced by it, while
// 29/02/2024 or anything later is kept.
QDate AtualizarUltimoEstoque(const QDate& lido, const QDate& hoje, QString* erro)
{
    // Going back one day from the first of the month handles month lengths, leap years and
    // January, which gives 31 December of the year before.
    const QDate ultimoDiaMesAnterior = QDate(hoje.year(), hoje.month(), 1).addDays(-1);
    // An invalid stored date fails this test and is replaced like an old one.
    if (lido.isValid() && lido >= ultimoDiaMesAnterior) return lido;
    // The new date is returned only after it has been written, so the program never works with a
    // cut-off that the file does not hold.
    if (!Gravar(&AjustesInstalacao::UltimoEstoque, ultimoDiaMesAnterior.toString(FormatoDataCurta), erro)) return lido;
    return ultimoDiaMesAnterior;
}

}
