#pragma once
// The application's tables in a test database on any back-end: the core's
// own and those of the owners a test names, created as the program creates
// them at start-up. Optionally the logged-in user (his name and rights) and
// the shared data module; the profile switches start and end unchecked.
// Header only: each subsystem's test program includes it.
#include "core/Comandos.h"
#include "core/Direitos.h"
#include "core/JanelasAbertas.h"
#include "core/Perfil.h"
#include "core/Tabelas.h"
#include "core/UDataModule1.h"
#include "core/USenha.h"
#include "platform/testsupport/BancoTeste.h"

#include <QLineEdit>
#include <QProcessEnvironment>
#include <QSet>
#include <functional>
#include <memory>

namespace coreteste {

// Environment variables that hand a database to a child test process.
inline constexpr const char* kTipo = "PRADOMERIS_CORE_FILHO_TIPO";
inline constexpr const char* kLocal = "PRADOMERIS_CORE_FILHO_LOCAL";

// An owner's declaration of its tables (receivables::DeclararTabelas ...).
using Declaracao = void (*)();

template <class B>
class BancoAplicacao : public bancoteste::BancoEm<B> {
protected:
    // `donos`: owners of tables besides the core. `direitosDoTeste`: the
    // user's rights come from the test: every right but `semDireito`, or,
    // after conceder(), only the rights granted.
    explicit BancoAplicacao(QList<Declaracao> donos = {}, bool direitosDoTeste = false)
        : m_donos(std::move(donos)), m_direitosDoTeste(direitosDoTeste)
    {
    }

    void DeclararTabelas() override
    {
        core::DeclararTabelas();
        for (Declaracao f : m_donos) f();
    }
    void CriarTabelas() override { core::CriarTabelas(this->d); }

    void SetUp() override
    {
        perfil::Iniciar(0);
        bancoteste::BancoEm<B>::SetUp();
        if (m_direitosDoTeste)
            direitos::DefinirFonte([this](const QString& coluna) {
                const bool tem = m_somenteConcedidos ? direitosConcedidos.contains(coluna) : !semDireito.contains(coluna);
                return tem ? QStringLiteral("T") : QStringLiteral("F");
            });
    }
    void TearDown() override
    {
        m_senha.reset();
        if (DataModule1 == m_modulo.get()) DataModule1 = nullptr;
        m_modulo.reset();
        if (m_direitosDoTeste) direitos::DefinirFonte({});
        perfil::Iniciar(0);
        bancoteste::BancoEm<B>::TearDown();
    }

    // Grants a right; from the first grant on, the user holds only the rights granted.
    void conceder(Direito r)
    {
        m_somenteConcedidos = true;
        direitosConcedidos.insert(direitos::Coluna(r));
    }
    void SomenteConcedidos() { m_somenteConcedidos = true; }

    // The user logged in under `nome` (the name audit rows take).
    void Entrar(const QString& nome)
    {
        m_senha = std::make_unique<TFSenha>();
        m_senha->ENome()->setText(nome);
        janelas::Lembrar(QStringLiteral("TFSenha"), m_senha.get());
    }

    // The data module over the test database (its creation step is not run:
    // the windows under test open the datasets they use).
    TDataModule1& modulo()
    {
        if (!m_modulo) {
            m_modulo = std::make_unique<TDataModule1>(this->d, this->d, bd::TipoBanco::Standard);
            DataModule1 = m_modulo.get();
        }
        return *m_modulo;
    }

    QStringList semDireito;
    QSet<QString> direitosConcedidos;

private:
    QList<Declaracao> m_donos;
    bool m_direitosDoTeste;
    bool m_somenteConcedidos = false;
    std::unique_ptr<TFSenha> m_senha;
    std::unique_ptr<TDataModule1> m_modulo;
};

// The core's tables alone.
template <class B>
using NosBancos = BancoAplicacao<B>;

// A subsystem's commands registered for one test and taken out again, so
// other tests of the program find the registry as they left it.
class ComandosRegistrados {
public:
    ComandosRegistrados(const std::function<void()>& registrar, QStringList nomes) : m_nomes(std::move(nomes))
    {
        registrar();
    }
    ~ComandosRegistrados()
    {
        for (const QString& n : m_nomes) comandos::Remover(n);
    }

private:
    QStringList m_nomes;
};


// Child test processes that work on the test's database as other
// workstations: the environment that hands it over, and the child's side.
inline QProcessEnvironment AmbienteFilho(db::Backend tipo, const QString& local)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kTipo), tipo == db::Backend::Firebird ? "fb" : "sqlite");
    env.insert(QString::fromLatin1(kLocal), local);
    return env;
}
// Opens the database handed over; false when this process is no child
// (the test then skips) or the database does not open (message in *erro).
inline bool AbrirBancoFilho(db::Database& d, QString* erro)
{
    const QString tipo = qEnvironmentVariable(kTipo);
    if (tipo.isEmpty()) return false;
    db::ConnectionParams p;
    p.backend = tipo == u"fb" ? db::Backend::Firebird : db::Backend::SQLite;
    p.location = qEnvironmentVariable(kLocal);
    p.user = qEnvironmentVariable("PRADOMERIS_FB_USER");
    p.password = qEnvironmentVariable("PRADOMERIS_FB_PASSWORD");
    d.configure(p);
    return bancoteste::Conectar(d, erro);
}

}
