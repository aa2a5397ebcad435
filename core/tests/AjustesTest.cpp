// The installation's settings: one reader for every key of the ini file,
// each key with one default; what a prepared file and the README name is
// what the reader reads; nothing else in the program reads the file.
#include "core/AjustesInstalacao.h"
#include "core/Configuracao.h"
#include "platform/ini/IniFile.h"
#include "platform/testsupport/DadosTeste.h"
#include "platform/testsupport/QStringTeste.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using config::AjustesInstalacao;
using config::Chave;

QString nome(const Chave& c) { return QLatin1String(c.secao) + u'.' + QLatin1String(c.nome); }

const Chave* chave(const QString& secao, const QString& chave)
{
    for (const Chave& c : config::Chaves())
        if (secao.compare(QLatin1String(c.secao), Qt::CaseInsensitive) == 0
            && chave.compare(QLatin1String(c.nome), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The default as the README's table writes it.
QString padraoNoReadme(const Chave& c)
{
    if (c.opcional && !c.padraoDe) return QStringLiteral("by use");
    if (c.padraoDe) return QStringLiteral("the value of `%1`").arg(QLatin1String(config::ChaveDe(c.padraoDe).nome));
    return u"`\""_qs + QString::fromUtf16(c.padrao) + u"\"`"_qs;
}

QString raiz() { return QDir(QStringLiteral(TEST_DATA_DIR "/../../..")).absolutePath(); }

}

// A working folder of its own for one test (outside the anonymous namespace: the
// tests derive from it).
class PastaAjustes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        config::DefinirPastaTrabalho(pasta.path());
    }
    void TearDown() override
    {
        config::DefinirInstalacao({});
        config::DefinirPastaTrabalho({});
    }
    void escrever(const QByteArray& bytes)
    {
        QFile f(config::CaminhoArquivoIni());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir pasta;
};

// Each key once, each with exactly one place for its value and one default.
TEST(Ajustes, EveryKeyHasOneReaderAndOneDefault)
{
    QSet<QString> nomes;
    QSet<const void*> campos;
    QSet<QString> lidas;   // fields read before a key takes them as its default
    const AjustesInstalacao o;
    for (const Chave& c : config::Chaves()) {
        SCOPED_TRACE(nome(c).toStdString());
        EXPECT_FALSE(nomes.contains(nome(c).toLower())) << "key read twice";
        nomes.insert(nome(c).toLower());
        const int destinos = (c.texto != nullptr) + (c.inteiro != nullptr) + (c.opcional != nullptr);
        EXPECT_EQ(destinos, c.segredo ? 0 : 1);
        // One default: a text, another key's value, or (opcional) the reader's own, named in AjustesInstalacao.
        const int padroes = (c.padrao != nullptr) + (c.padraoDe != nullptr) + (c.opcional && !c.padraoDe);
        EXPECT_EQ(padroes, 1);
        if (c.padraoDe) {
            EXPECT_TRUE(lidas.contains(QLatin1String(config::ChaveDe(c.padraoDe).nome))) << "default read later";
        }
        const void* campo = c.texto ? static_cast<const void*>(&(o.*c.texto))
                            : c.inteiro ? static_cast<const void*>(&(o.*c.inteiro))
                            : c.opcional ? static_cast<const void*>(&(o.*c.opcional))
                                         : nullptr;
        if (campo) {
            EXPECT_FALSE(campos.contains(campo)) << "two keys in one field";
            campos.insert(campo);
        }
        lidas.insert(QLatin1String(c.nome));
    }
}

// A file holding every key: each of its keys has a reader, every reader's key
// is in it, and each value arrives where its key says, whatever the case of
// the key's spelling or the line's encoding.
TEST_F(PastaAjustes, PreparedFileWithEveryKey)
{
    const QByteArray bytes = dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/Brivanta-completo.ini"));
    escrever(bytes);
    const IniFile ini(config::CaminhoArquivoIni());
    QSet<const Chave*> noArquivo;
    for (const QString& secao : ini.Sections()) {
        if (secao == QLatin1String(config::SecaoPortasImpressora)) continue;
        for (const auto& [k, valor] : ini.ReadSection(secao)) {
            const Chave* c = chave(secao, k);
            ASSERT_NE(c, nullptr) << "no reader for [" << secao.toStdString() << "] " << k.toStdString();
            noArquivo.insert(c);
        }
    }
    for (const Chave& c : config::Chaves()) EXPECT_TRUE(noArquivo.contains(&c)) << nome(c).toStdString() << " missing from the file";

    const config::LeituraIni lida = config::LerArquivoIni();
    ASSERT_TRUE(lida.problema.isEmpty()) << lida.problema.toStdString();
    EXPECT_TRUE(lida.erros.isEmpty()) << lida.erros.join(u'\n').toStdString();
    const AjustesInstalacao& a = lida.ajustes;
    const AjustesInstalacao padrao;
    for (const Chave& c : config::Chaves()) {
        SCOPED_TRACE(nome(c).toStdString());
        const QString noIni = ini.ReadString(QLatin1String(c.secao), QLatin1String(c.nome), {});
        if (c.texto) {
            EXPECT_EQ(a.*c.texto, noIni);
            EXPECT_NE(a.*c.texto, padrao.*c.texto);
        } else if (c.inteiro) {
            EXPECT_EQ(a.*c.inteiro, noIni.toInt());
            EXPECT_NE(a.*c.inteiro, padrao.*c.inteiro);
        } else if (c.opcional) {
            EXPECT_EQ(a.*c.opcional, std::optional<QString>(noIni));
            EXPECT_EQ(padrao.*c.opcional, std::nullopt);
        } else {
            EXPECT_EQ(config::SenhaNoArquivoIni(c.secao, c.nome), noIni);
        }
    }
    EXPECT_EQ(a.LocalEmissaoDuplicata, u"Jacareí");   // the Windows-1252 line
    EXPECT_EQ(a.PortasImpressora.Valor(u"LPT1"_qs), u"/dev/usb/lp2");
    EXPECT_EQ(a.PortasImpressora.Valor(u"com2:"_qs), u"lp:cheques");
    EXPECT_EQ(a.PortasImpressora.Valor(u"Lpt3"_qs), QString());
}

// The README's table of keys is the reader's: every key, with its default.
TEST(Ajustes, ReadmeListsEveryKeyWithItsDefault)
{
    QFile f(raiz() + QStringLiteral("/README.md"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    static const QRegularExpression linha(QStringLiteral("^\\| `(\\w+)` \\| `(\\w+)` \\| (.*?) \\| .* \\|$"));
    QMap<QString, QString> readme;
    for (const QString& l : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QRegularExpressionMatch m = linha.match(l.trimmed());
        if (!m.hasMatch()) continue;
        const QString k = m.captured(1) + u'.' + m.captured(2);
        EXPECT_FALSE(readme.contains(k)) << k.toStdString() << " listed twice";
        readme.insert(k, m.captured(3));
    }
    for (const Chave& c : config::Chaves()) {
        SCOPED_TRACE(nome(c).toStdString());
        ASSERT_TRUE(readme.contains(nome(c))) << "not in the README";
        EXPECT_EQ(readme.take(nome(c)), padraoNoReadme(c));
    }
    EXPECT_TRUE(readme.isEmpty()) << "the README lists keys nobody reads: " << readme.keys().join(u", ").toStdString();
}

// Only the settings' own reader opens the installation's ini file: a read or
// write of an ini file anywhere else in the program is caught here (the
// platform's readers serve other files: the secrets file, the connections
// file; core's secrets and support server files are read where named).
TEST(Ajustes, NothingElseInTheProgramReadsTheIniFile)
{
    const QStringList pastas = {"app", "core", "registrations", "sales", "fiscal", "receivables", "bankcollection",
                                "finance", "stock", "exchange", "tools"};
    const QSet<QString> permitidos = {
        "core/AjustesInstalacao.cpp",   // the reader
        "core/Configuracao.cpp",        // the user's secrets file
        "core/Suporte.cpp",             // the support server, in the secrets file
    };
    static const QRegularExpression leitura(QStringLiteral(
        "\\b(?:ReadString|ReadIntegerChecked|ReadSimNao|ReadSection|Sections|WriteString)\\s*\\(|"
        "\\bIniFile\\s*[({]|\\bIniFile\\s+\\w+\\s*[({;=]|(?<![A-Za-z])ArquivoIni\\s*\\(|filePath\\s*\\(\\s*(?:config::)?NomeArquivoIni"));
    int arquivos = 0;
    for (const QString& p : pastas) {
        QDirIterator it(raiz() + u'/' + p, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString caminho = it.next();
            const QString relativo = QDir(raiz()).relativeFilePath(caminho);
            if (relativo.contains(u"/tests/") || relativo.contains(u"/testsupport/") || permitidos.contains(relativo)) continue;
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << relativo.toStdString();
            ++arquivos;
            const QStringList linhas = QString::fromUtf8(f.readAll()).split(u'\n');
            for (qsizetype i = 0; i < linhas.size(); ++i)
                EXPECT_FALSE(leitura.match(linhas[i]).hasMatch())
                    << relativo.toStdString() << ":" << i + 1 << ": " << linhas[i].trimmed().toStdString();
        }
    }
    EXPECT_GT(arquivos, 100);   // the tree was found
}

// Where the tables are: every product file that declares a table is named in
// ARCHITECTURE.md, so the map cannot fall behind a table added beside its rule.
TEST(Ajustes, EveryFileThatDeclaresATableIsNamedInTheArchitecture)
{
    QFile doc(raiz() + QStringLiteral("/ARCHITECTURE.md"));
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    const QString mapa = QString::fromUtf8(doc.readAll());
    static const QRegularExpression declara(QStringLiteral("\\bSchema::add\\s*\\("));
    static const QRegularExpression tabelas(QStringLiteral("^[a-z]+/Tabelas\\w*\\.cpp$"));
    int arquivos = 0;
    for (const QString& p : {u"core"_qs, u"registrations"_qs, u"sales"_qs, u"fiscal"_qs, u"exchange"_qs,
                             u"receivables"_qs, u"stock"_qs, u"bankcollection"_qs, u"finance"_qs}) {
        QDirIterator it(raiz() + u'/' + p, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relativo = QDir(raiz()).relativeFilePath(it.next());
            if (relativo.contains(u"/tests/")) continue;
            QFile f(raiz() + u'/' + relativo);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << relativo.toStdString();
            if (!declara.match(QString::fromUtf8(f.readAll())).hasMatch()) continue;
            ++arquivos;
            // core/Tabelas.cpp and <subsystem>/Tabelas*.cpp are named by their pattern.
            if (relativo == u"core/Tabelas.cpp" || tabelas.match(relativo).hasMatch()) continue;
            EXPECT_TRUE(mapa.contains(u'`' + relativo + u'`')) << relativo.toStdString() << " declara uma tabela e não está no ARCHITECTURE.md";
        }
    }
    EXPECT_GT(arquivos, 5);   // the tree was found
}

// The start-up keys hold for the run; the others are read again when the
// file changes, and a key the program writes lands in the file and in memory
// with every other line of the file kept.
TEST_F(PastaAjustes, StartUpKeysHoldOthersFollowTheFile)
{
    escrever("; instalação\r\n[BDados]\r\nTipo=Standard\r\nCaminho=/srv/dados\r\nCTe=Não\r\nLoteNFE=7\r\n");
    config::IniciarInstalacao(config::LerArquivoIni().ajustes);
    EXPECT_EQ(config::Instalacao().CTe, u"Não");

    escrever("; instalação\r\n[BDados]\r\nTipo=MSSQL\r\nCaminho=/srv/outra\r\nCTe=Sim\r\nLoteNFE=7\r\n"
             "[PortasImpressora]\r\nLpt1=/tmp/lpt1\r\n");
    EXPECT_EQ(config::Instalacao().CTe, u"Sim");
    EXPECT_EQ(config::Instalacao().PortasImpressora.Valor(u"Lpt1"_qs), u"/tmp/lpt1");
    EXPECT_EQ(config::Instalacao().TipoBancoDados, u"Standard");   // the databases were connected with it
    EXPECT_EQ(config::Instalacao().Caminho, u"/srv/dados");

    // A test's values hold while it lasts; the file counts again afterwards.
    {
        config::InstalacaoTemporaria t;
        t->CTe = QStringLiteral("Talvez");
        t.Aplicar();
        escrever("[BDados]\r\nCTe=Não\r\nLoteNFE=7\r\n");
        EXPECT_EQ(config::Instalacao().CTe, u"Talvez");
    }
    EXPECT_EQ(config::Instalacao().CTe, u"Não");

    QString erro;
    ASSERT_TRUE(config::Gravar(&AjustesInstalacao::LoteNFE, QStringLiteral("8"), &erro)) << erro.toStdString();
    EXPECT_EQ(config::Instalacao().LoteNFE, u"8");
    QFile f(config::CaminhoArquivoIni());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[BDados]\r\nCTe=N\xc3\xa3o\r\nLoteNFE=8\r\n"));

    // A file that can no longer be read: every key read at each use at its default.
    escrever(QByteArray("[BDados]\r\nCTe=Sim\r\n") + '\0');
    EXPECT_EQ(config::Instalacao().CTe, u"Não");
    EXPECT_EQ(config::Instalacao().LoteNFE, u"1");
    EXPECT_EQ(config::Instalacao().Caminho, u"/srv/dados");
}

// Keys whose default depends on who reads them.
TEST(Ajustes, DefaultsThatDependOnTheReader)
{
    AjustesInstalacao a;
    EXPECT_EQ(a.ImpressoraDeBoletos(), u"Lpt1");
    EXPECT_EQ(a.ImpressoraDeCheques(), u"Lpt1");
    EXPECT_EQ(a.ImpressoraDeChequesPrevisoes(), u"Lpt1");
    EXPECT_EQ(a.ImpressoraDeBoletosContratos(), u"c:\\");
    EXPECT_EQ(a.CaminhoBackupComando(), u"Inválido");
    EXPECT_EQ(a.CaminhoBackupAutomatico(), u"Erro");
    EXPECT_EQ(a.CaminhoBackupSuporte(), u"Vazio");
    EXPECT_EQ(a.LogoDANFE(), u"Vazio");
    // The other key's value as it stands when the key is used.
    a.ImpressoraDOS = QStringLiteral("Lpt2");
    a.ImpressoraVenda = QStringLiteral("Lpt3");
    a.LogoComprovante = QStringLiteral("logo.bmp");
    EXPECT_EQ(a.ImpressoraDeBoletos(), u"Lpt2");
    EXPECT_EQ(a.ImpressoraDeCheques(), u"Lpt2");
    EXPECT_EQ(a.ImpressoraDeChequesPrevisoes(), u"Lpt2");
    EXPECT_EQ(a.ImpressoraDeBoletosContratos(), u"Lpt3");
    EXPECT_EQ(a.LogoDANFE(), u"logo.bmp");
    a.ImpressoraBoleto = a.ImpressoraCheque = a.ImpressoraChequePrevisoes = QStringLiteral("Lpt4");
    a.LogoComprovanteDANFE = QStringLiteral("danfe.bmp");
    a.CaminhoBackup = QStringLiteral("/srv/backup");
    for (const QString& v : {a.ImpressoraDeBoletos(), a.ImpressoraDeBoletosContratos(), a.ImpressoraDeCheques(),
                             a.ImpressoraDeChequesPrevisoes()})
        EXPECT_EQ(v, u"Lpt4");
    EXPECT_EQ(a.LogoDANFE(), u"danfe.bmp");
    for (const QString& v : {a.CaminhoBackupComando(), a.CaminhoBackupAutomatico(), a.CaminhoBackupSuporte()})
        EXPECT_EQ(v, u"/srv/backup");
}

// Sections and their keys as a reader finds them: the first section of a
// name, the first line of a key, comments and lines without "=" skipped.
TEST_F(PastaAjustes, IniSectionsListTheirKeysAsTheyAreRead)
{
    escrever("; topo\r\n[BDados]\r\nTipo = MSSQL\r\n; Caminho=comentario\r\nsem igual\r\ntipo=segunda\r\n"
             "Vazia=\r\n[Vendas]\r\nCFOP1=5353\r\n[bdados]\r\nOutra=1\r\n");
    const IniFile ini(config::CaminhoArquivoIni());
    EXPECT_EQ(ini.Sections(), (QStringList{"BDados", "Vendas"}));
    using Par = QPair<QString, QString>;
    EXPECT_EQ(ini.ReadSection(u"BDADOS"_qs), (QList<Par>{{"Tipo", "MSSQL"}, {"Vazia", ""}}));
    EXPECT_EQ(ini.ReadSection(u"Quorel"_qs), QList<Par>());
    for (const QString& secao : ini.Sections())
        for (const auto& [k, v] : ini.ReadSection(secao)) EXPECT_EQ(ini.ReadString(secao, k, u"-"_qs), v) << k.toStdString();
}
