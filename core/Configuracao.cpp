#include "core/Configuracao.h"

#include "platform/net/EmailSmtp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace config {

namespace {
QString g_pasta;

bool outrosAcessam(const QString& arquivo)
{
    return QFile::permissions(arquivo)
        & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
}

// The server's password lives in the user's own secrets file, beside the
// e-mail password, and is taken from it only while no one else can read or
// change that file. An older installation keeps it in the shared ini file:
// still read, and the user is told when others can read it there.
QString lerSenhaServidor(const IniFile& ini, const QString& chave, ResultadoLeitura& r)
{
    const QString secao = QStringLiteral("BDados");
    const QString segredos = ArquivoSegredos();
    if (QFileInfo::exists(segredos)) {
        const IniFile s(segredos);
        if (QString problema = s.Problema(); !problema.isEmpty()) {
            r.erros << problema;
            return {};
        }
        const QString senha = s.ReadString(secao, chave, QString());
        if (!senha.isEmpty()) {
            if (!outrosAcessam(segredos)) return senha;
            r.erros << QStringLiteral("O arquivo \"%1\" guarda a senha do servidor de banco de dados (chave %2 da seção "
                                      "[%3]) e outros usuários podem lê-lo ou alterá-lo. Deixe-o acessível só ao seu "
                                      "dono (chmod 600 \"%1\") e inicie o sistema de novo.")
                           .arg(QDir::toNativeSeparators(segredos), chave, secao);
            return {};
        }
    }
    const QString senha = ini.ReadString(secao, chave, QString());
    if (!senha.isEmpty() && outrosAcessam(ini.path()))
        r.avisos << QStringLiteral("A senha do servidor de banco de dados (chave %1 da seção [%2]) está no arquivo \"%3\", "
                                   "que outros usuários do computador podem ler. Mova-a para a seção [%2] do arquivo "
                                   "\"%4\", acessível só ao seu dono (veja o README).")
                        .arg(chave, secao, QDir::toNativeSeparators(ini.path()), QDir::toNativeSeparators(segredos));
    return senha;
}
}

QString ArquivoSegredos() { return net::ArquivoSegredosUsuario(); }

QString PastaTrabalho() { return g_pasta.isEmpty() ? QDir::currentPath() : g_pasta; }
void DefinirPastaTrabalho(const QString& pasta) { g_pasta = pasta; }

IniFile ArquivoIni() { return IniFile(QDir(PastaTrabalho()).filePath(NomeArquivoIni)); }

QDate LerDataCurta(const QString& texto)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})\\s*$"));
    auto m = re.match(texto);
    if (!m.hasMatch()) return {};
    int ano = m.captured(3).toInt();
    if (m.captured(3).size() == 2) ano += ano < 50 ? 2000 : 1900;
    return QDate(ano, m.captured(2).toInt(), m.captured(1).toInt());
}

Caminhos LerArquivoCaminhos(const QString& arquivo)
{
    Caminhos c;
    QString problema;
    std::optional<QStringList> lidas = IniFile::LinhasTexto(arquivo, &problema);
    if (!lidas) {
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
    IniFile ini = ArquivoIni();
    const QString nomeIni = QDir::toNativeSeparators(ini.path());
    if (QString problema = ini.Problema(); !problema.isEmpty()) {
        r.erros << problema;
        return r;
    }
    r.iniAusente = !ini.exists();
    auto erroChave = [&](const QString& secao, const QString& chave, const QString& valor, const QString& esperado) {
        r.erros << QStringLiteral("Valor inválido \"%1\" na chave %2 da seção [%3] do arquivo \"%4\": %5.")
                       .arg(valor, chave, secao, nomeIni, esperado);
    };

    v.TipoBancoDados = ini.ReadString(QStringLiteral("BDados"), QStringLiteral("Tipo"), QStringLiteral("Standard"));
    if (v.TipoBancoDados != u"Standard" && v.TipoBancoDados != u"Interbase" && v.TipoBancoDados != u"MSSQL")
        erroChave(QStringLiteral("BDados"), QStringLiteral("Tipo"), v.TipoBancoDados,
                  QStringLiteral("use Standard, Interbase ou MSSQL"));
    v.Caminho = ini.ReadString(QStringLiteral("BDados"), QStringLiteral("Caminho"), QStringLiteral("C:\\Sistemas\\Dados"));
    v.Caminho2 = ini.ReadString(QStringLiteral("BDados"), QStringLiteral("Caminho2"), v.Caminho);
    v.Caminho3 = ini.ReadString(QStringLiteral("BDados"), QStringLiteral("Caminho3"), v.Caminho);
    v.NomeAlias = ini.ReadString(QStringLiteral("BDados"), QStringLiteral("NomeAlias"), QStringLiteral("Confeccao2"));
    v.NomeAlias2 = ini.ReadString(QStringLiteral("BDados"), QStringLiteral("NomeAlias2"), QStringLiteral("Confeccao3"));
    // A key written without a value names no database.
    auto vazia = [&](const QString& chave, const QString& valor, bool usada) {
        if (usada && valor.trimmed().isEmpty())
            r.erros << QStringLiteral("A chave %1 da seção [BDados] do arquivo \"%2\" está vazia: informe a pasta de dados "
                                      "ou o servidor do banco de dados.").arg(chave, nomeIni);
    };
    vazia(QStringLiteral("Caminho"), v.Caminho, true);
    vazia(QStringLiteral("Caminho2"), v.Caminho2, v.NomeAlias != u"Confeccao2");
    vazia(QStringLiteral("Caminho3"), v.Caminho3, v.NomeAlias2 != u"Confeccao3");

    const QString ultimo = ini.ReadString(QStringLiteral("BDados"), QStringLiteral("UltimoEstoque"), QStringLiteral("01/01/1980"));
    v.UltimoEstoque = LerDataCurta(ultimo);
    if (!v.UltimoEstoque.isValid())
        erroChave(QStringLiteral("BDados"), QStringLiteral("UltimoEstoque"), ultimo, QStringLiteral("informe uma data dd/mm/aaaa"));

    v.ImpressoraDOS = ini.ReadString(QStringLiteral("BDados"), QStringLiteral("ImpressoraDOS"), QStringLiteral("Lpt1"));
    v.Embalagem = ini.ReadString(QStringLiteral("Quorel"), QStringLiteral("Embalagem"), QStringLiteral("Sim"));
    auto inteiro = [&](const QString& chave, int& destino) {
        if (auto n = ini.ReadIntegerChecked(QStringLiteral("BDados"), chave, 1)) destino = *n;
        else erroChave(QStringLiteral("BDados"), chave, ini.ReadString(QStringLiteral("BDados"), chave, {}),
                       QStringLiteral("informe um número inteiro"));
    };
    inteiro(QStringLiteral("TipoCheque"), v.TipoCheque);
    inteiro(QStringLiteral("CopiasCheque"), v.CopiasCheque);

    if (v.TipoBancoDados == u"Interbase") {
        v.UsuarioServidor = ini.ReadString(QStringLiteral("BDados"), QStringLiteral("UsuarioInterbase"), QStringLiteral("SYSDBA"));
        v.SenhaServidor = lerSenhaServidor(ini, QStringLiteral("SenhaInterbase"), r);
    } else if (v.TipoBancoDados == u"MSSQL") {
        v.UsuarioServidor = ini.ReadString(QStringLiteral("BDados"), QStringLiteral("UsuarioMSSQL"), QString());
        v.SenhaServidor = lerSenhaServidor(ini, QStringLiteral("SenhaMSSQL"), r);
    }

    Caminhos c = LerArquivoCaminhos(QDir(PastaTrabalho()).filePath(ArquivoCaminhos));
    v.CaminhoRemessa = c.remessa;
    v.CaminhoRetorno = c.retorno;
    if (!c.aviso.isEmpty()) r.avisos << c.aviso;
    return r;
}

QDate AtualizarUltimoEstoque(IniFile& ini, const QDate& lido, const QDate& hoje, QString* erro)
{
    const QDate ultimoDiaMesAnterior = QDate(hoje.year(), hoje.month(), 1).addDays(-1);
    if (lido.isValid() && lido >= ultimoDiaMesAnterior) return lido;
    if (!ini.WriteString(QStringLiteral("BDados"), QStringLiteral("UltimoEstoque"), ultimoDiaMesAnterior.toString(FormatoDataCurta),
                         erro))
        return lido;
    return ultimoDiaMesAnterior;
}

}
