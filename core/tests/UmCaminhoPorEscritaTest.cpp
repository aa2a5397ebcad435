// One path per write: rows some rule keeps are written only by that rule's
// file. A table of what is written, how a write of it looks in a source
// file, and the files that may (each with why); a product file outside the
// list that writes the same rows fails here, and so does a file on the list
// that no longer writes them (the list cannot fall behind the code).
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QString raizDoRepositorio() { return QDir(QStringLiteral(TEST_DATA_DIR "/../../..")).absolutePath(); }

struct Escrita {
    const char* oque;
    QRegularExpression padrao;
    QMap<QString, const char*> permitidos;   // file -> why it writes them
};

const QList<Escrita>& escritas()
{
    static const auto sql = [](const char* tabela) {
        return QRegularExpression(QStringLiteral("\\b(?:INSERT\\s+INTO|UPDATE|DELETE\\s+FROM)\\s+%1\\b").arg(QLatin1String(tabela)),
                                  QRegularExpression::CaseInsensitiveOption);
    };
    // A row writer that takes the table by name: an insert with its key read
    // back, the archive's deletion, or a dataset (db::Table) over the table,
    // named by its text or by the owner's constant (a lock by db::Expect
    // writes nothing and is not one; the owner's own dataset, built on the
    // table by the owner's file, takes only the database).
    static const auto porNome = [](const char* tabela, const char* constante) {
        const QString nome = QStringLiteral("(?:QStringLiteral\\(\"%1\"\\)|%2)").arg(QLatin1String(tabela), QLatin1String(constante));
        return QRegularExpression(
            QStringLiteral("\\b(?:\\w*ComChave\\w*|excluirAteArquivo)\\s*\\(\\s*[\\w.>-]+\\s*,\\s*%1|"
                           "(?<!Expect )\\b(?!Expect\\b)\\w+\\s*\\(\\s*[\\w.>-]+\\s*,\\s*%1\\s*\\)")
                .arg(nome));
    };
    static const QList<Escrita> r = {
        {"CAReceber por SQL", sql("CAReceber"), {{"core/Titulos.cpp", "o dono dos títulos"}}},
        // Every dataset over the titles is the owner's (car::TabelaTitulos),
        // and the archive deletes them by the owner's reach: no file but the
        // owner takes the table by name to write it.
        {"CAReceber por nome da tabela", porNome("CAReceber", "car::Tabela\\b"), {}},
        // A manifest closed or cancelled takes no write: its header is
        // written by its rule file, and the window edits it through the
        // owner's dataset (fiscal::TabelaManifestos).
        {"MDFeCabecalho por SQL", sql("MDFeCabecalho"), {{"fiscal/MDFe.cpp", "o dono dos manifestos"}}},
        {"MDFeCabecalho por nome da tabela", porNome("MDFeCabecalho", "TabelaManifestos\\b"),
         {{"fiscal/MDFe.cpp", "o dono insere o cabeçalho que a janela grava"}}},
        // The users: the login writes its own rows (the first user, an old
        // password rehashed) and owns every other write, which needs the
        // right to administer the users of whoever is logged in then.
        {"Splash por SQL", sql("Splash"), {{"core/Login.cpp", "o login e o dono dos usuários"}}},
        {"Splash por nome da tabela", porNome("Splash", "login::TabelaUsuarios\\b"),
         {{"core/Login.cpp", "o dono dos usuários insere pela chave"}}},
    };
    return r;
}

}

TEST(UmCaminhoPorEscrita, OnlyTheOwnerWritesTheRowsItKeeps)
{
    const QStringList pastas = {"app", "core", "registrations", "sales", "fiscal", "receivables", "bankcollection",
                                "finance", "stock", "exchange", "tools"};
    QMap<const Escrita*, QSet<QString>> achados;
    int arquivos = 0;
    for (const QString& p : pastas) {
        QDirIterator it(raizDoRepositorio() + u'/' + p, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString caminho = it.next();
            const QString relativo = QDir(raizDoRepositorio()).relativeFilePath(caminho);
            if (relativo.contains(u"/tests/") || relativo.contains(u"/testsupport/")) continue;
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << relativo.toStdString();
            ++arquivos;
            const QString texto = QString::fromUtf8(f.readAll());
            for (const Escrita& e : escritas()) {
                auto m = e.padrao.globalMatch(texto);
                while (m.hasNext()) {
                    const auto x = m.next();
                    achados[&e] << relativo;
                    const int linha = int(texto.left(x.capturedStart()).count(u'\n')) + 1;
                    EXPECT_TRUE(e.permitidos.contains(relativo))
                        << relativo.toStdString() << ":" << linha << " escreve " << e.oque << " fora do seu dono: "
                        << x.captured().toStdString();
                }
            }
        }
    }
    EXPECT_GT(arquivos, 100);   // the tree was found
    for (const Escrita& e : escritas())
        for (auto i = e.permitidos.begin(); i != e.permitidos.end(); ++i)
            EXPECT_TRUE(achados.value(&e).contains(i.key()))
                << i.key().toStdString() << " está na lista de " << e.oque << " e não escreve mais: tire-o da lista";
}

// The patterns find the writes they are for, however the statement is laid
// out, and leave reads and locks alone.
TEST(UmCaminhoPorEscrita, PatternsTellWritesFromReads)
{
    const Escrita& sql = escritas()[0];
    const Escrita& nome = escritas()[1];
    struct Caso {
        const Escrita* e;
        const char* texto;
        bool escreve;
    };
    const QList<Caso> casos = {
        {&sql, R"x(exec(banco, QStringLiteral("UPDATE CAReceber SET Valor = ? WHERE Chave2 = ?"), v);)x", true},
        {&sql, R"x(QStringLiteral("delete from  CAReceber WHERE Origem = ?"))x", true},
        {&sql, R"x(QStringLiteral("INSERT INTO CAReceber (Chave) VALUES (?)"))x", true},
        {&sql, R"x(QStringLiteral("SELECT Valor FROM CAReceber WHERE Chave2 = ?"))x", false},
        {&sql, R"x(QStringLiteral("UPDATE CAReceberX SET Valor = 1"))x", false},
        {&nome, "core::InserirComChave(banco, QStringLiteral(\"CAReceber\"),\n cols, v, k);", true},
        {&nome, R"x(db::Table titulo(m_banco, QStringLiteral("CAReceber"));)x", true},
        {&nome, R"x(TCAReceber(banco, QStringLiteral("CAReceber")),)x", true},
        {&nome, R"x(db::Table titulos(banco, car::Tabela);)x", true},
        {&nome, R"x(excluirAteArquivo(banco, QStringLiteral("CAReceber"), QStringLiteral("Recebimento"), limite);)x", true},
        {&nome, R"x(car::TabelaTitulos titulo(m_banco);)x", false},
        {&nome, R"x(db::Schema::find(car::Tabela)->column(c);)x", false},
        {&nome, R"x(valorColunaEstacao(banco, car::Tabela, coluna, valor);)x", false},
        {&nome, R"x(db::Expect(banco, QStringLiteral("CAReceber")).equals(c, v).lock();)x", false},
        {&nome, R"x(db::Expect juros(banco, QStringLiteral("CAReceber"));)x", false},
        {&nome, R"x(RegistrarLogSeguranca(banco, QStringLiteral("CAReceber"), documento, op, x);)x", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(c.e->padrao.match(QString::fromUtf8(c.texto)).hasMatch(), c.escreve) << c.texto;
}
