#pragma once
// A throw-away installation for tests: a working folder with its ini file,
// path file and data folder (SQLite), closed and removed after each test.
#include "core/BancoDados.h"
#include "core/Configuracao.h"
#include "core/UMenuPrincipal.h"
#include "platform/net/EmailSmtp.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

class InstalacaoTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        config::DefinirPastaTrabalho(tmp.path());
        // The user's own secrets file, never the real one of whoever runs the tests.
        net::DefinirArquivoSegredosUsuario(caminho(QStringLiteral("usuario/segredos.ini")));
    }
    void TearDown() override
    {
        principal.reset();
        bd::FecharBancos(bd::Bancos());
        config::DefinirPastaTrabalho({});
        config::DefinirInstalacao({});   // what the start-up read goes with its folder
        net::DefinirArquivoSegredosUsuario({});
    }
    QString caminho(const QString& rel) const { return QDir(tmp.path()).filePath(rel); }
    void escrever(const QString& rel, const QByteArray& bytes)
    {
        const QString arquivo = caminho(rel);
        QDir().mkpath(QFileInfo(arquivo).absolutePath());
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // An ini file for SQLite in ./dados, and a path file.
    void iniPadrao(const QByteArray& extra = {})
    {
        QDir().mkpath(caminho(QStringLiteral("dados")));
        escrever(QStringLiteral("Brivanta.ini"),
                 "[BDados]\r\nTipo=Standard\r\nCaminho=" + caminho(QStringLiteral("dados")).toUtf8() + "\r\n" + extra);
        escrever(QStringLiteral("dados/Caminho.cfg"), "a\r\nb\r\n/rem\r\n/ret\r\n");
    }
    // Creates the main window over the installation (ini written first).
    void criarPrincipal()
    {
        QString erro;
        principal.reset(TFMenuPrincipal::Criar(&erro));
        ASSERT_TRUE(principal) << erro.toStdString();
    }

    QTemporaryDir tmp;
    std::unique_ptr<TFMenuPrincipal> principal;
};

// A child window that keeps its edit: it refuses to close until told to.
class JanelaTeimosa : public QWidget {
public:
    bool fechar = false;
protected:
    void closeEvent(QCloseEvent* e) override { fechar ? e->accept() : e->ignore(); }
};
