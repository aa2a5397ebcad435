#include "bankcollection/RetornoCobrancaBanco.h"

#include "bankcollection/EmissaoDuplicataBanco.h"
#include "bankcollection/Retorno.h"
#include "core/Direitos.h"
#include "core/Perfil.h"
#include "core/UProgresso.h"
#include "platform/base/GravacaoSegura.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

const QFileDevice::Permissions kPermissoesLista =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
const QString kSufixoParcial = QStringLiteral(".parcial");

// A free name beside `caminho`: "<base>_1.<ext>", "_2" ... (`marca` before the number).
QString nomeLivre(const QString& caminho, const QString& marca = {})
{
    const QFileInfo fi(caminho);
    for (int n = 1;; ++n) {
        const QString c = fi.dir().filePath(fi.completeBaseName() + marca + QStringLiteral("_%1.").arg(n) + fi.suffix());
        if (!QFileInfo::exists(c)) return c;
    }
}

// The list of a run: written and synced beside its final name first, moved
// into place once the titles are stored; the day's earlier list moves aside
// to "_1", "_2" ... and is never overwritten.
class ListaRetornoArquivo {
public:
    // The temporary name is this run's own: another workstation processing
    // a return of the same account on the same day writes its own.
    ListaRetornoArquivo(const QString& pasta, const QString& nome)
        : m_final(QDir(pasta).filePath(nome)),
          m_gravacao(m_final,
                     m_final + QStringLiteral(".%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0')) +
                         kSufixoParcial,
                     kPermissoesLista)
    {
    }
    ~ListaRetornoArquivo()
    {
        if (m_preparada) m_gravacao.Descartar();
    }

    // A list of this name left under a temporary name by a run that was
    // stopped (its titles may or may not have been stored) is kept under a
    // name of its own and named, never overwritten. A run still writing or
    // placing its list (its writer holds it) is left alone. Empty when there
    // was none.
    QStringList GuardarInterrompidas(QString* erro)
    {
        const QFileInfo fi(m_final);
        QStringList guardadas;
        // The names of this list's runs; the plain one is of older runs.
        const QStringList nomes =
            fi.dir().entryList({fi.fileName() + kSufixoParcial, fi.fileName() + QStringLiteral(".*") + kSufixoParcial},
                               QDir::Files);
        for (const QString& nome : nomes) {
            const QString parcial = fi.dir().filePath(nome);
            arquivo::TemporarioAlheio deixado(parcial);
            if (deixado.Tomar() != arquivo::TemporarioAlheio::Estado::Tomado) continue;
            const QString guardada = nomeLivre(m_final, QStringLiteral("_interrompida"));
            QString porque;
            if (!arquivo::RenomearSeguro(parcial, guardada, &porque)) {
                *erro = QStringLiteral("A lista de um retorno interrompido ficou em %1 e não pôde ser renomeada (%2); "
                                       "renomeie-a antes de processar outro retorno desta conta.")
                            .arg(parcial, porque);
                return {};
            }
            guardadas << guardada;
        }
        return guardadas;
    }

    // Writes the text to the temporary name; a message on failure.
    bool Preparar(const QByteArray& texto, QString* erro)
    {
        if (!m_gravacao.Abrir() || !m_gravacao.Escrever(texto) || !m_gravacao.Concluir()) {
            *erro = QStringLiteral("Não foi possível gravar a lista do retorno em %1: %2").arg(m_final, m_gravacao.Erro());
            m_gravacao.Descartar();
            return false;
        }
        m_preparada = true;
        return true;
    }

    bool Publicar(QString* erro)
    {
        m_preparada = false;
        QString porque;
        if (QFileInfo::exists(m_final)) {
            if (!arquivo::RenomearSeguro(m_final, nomeLivre(m_final), &porque)) {
                *erro = QStringLiteral("A lista anterior %1 não pôde ser renomeada; a nova lista ficou em %2.")
                            .arg(m_final, m_gravacao.Temporario());
                return false;
            }
        }
        if (!m_gravacao.Publicar()) {
            *erro = QStringLiteral("A lista do retorno ficou em %1.").arg(m_gravacao.Temporario());
            return false;
        }
        return true;
    }

    QString Caminho() const { return m_final; }

private:
    QString m_final;
    arquivo::GravacaoSegura m_gravacao;
    bool m_preparada = false;
};

}

RetornoCobrancaBanco::RetornoCobrancaBanco(db::Database& banco, std::function<QString()> pastaLista,
                                           std::function<QString()> pastaRetorno)
    : m_banco(banco), m_pastaLista(std::move(pastaLista)), m_pastaRetorno(std::move(pastaRetorno))
{
    escolherConta = [this](QWidget* pai) { return EscolhaContaOperacao2(m_banco).EscolherConta(pai); };
    escolherArquivo = [](QWidget* pai, const QString& pasta) {
        return QFileDialog::getOpenFileName(pai, QStringLiteral("Abrir"), pasta);
    };
}

void RetornoCobrancaBanco::Executar(receivables::JanelaCobrancaAutomatica& janela)
{
    using namespace retorno;
    if (!acoes::Verificar(AcaoGuardada::RetornoCobranca)) return;
    QWidget* pai = janela.Pai();
    const std::optional<QString> operacao = escolherConta(pai);
    if (!operacao || operacao->isEmpty()) return;

    ContextoRetorno c;
    c.janela = janela.Tipo();
    c.hoje = hoje ? hoje() : QDate::currentDate();
    c.nf07 = perfil::Ativo(7);
    QString erro;
    const std::optional<ContaCobranca> conta = LerContaCobranca(m_banco.connection(), *operacao, &erro);
    if (!conta) {
        ui::ErroPadrao(erro);
        return;
    }
    c.conta = *conta;
    c.familia = FamiliaDaConta(c.conta, c.janela);
    if (c.familia == Familia::Nenhuma) {
        ui::ShowMessage(MensagemNaoDisponivel + c.conta.Descricao);
        return;
    }
    const QString pastaLista = m_pastaLista ? m_pastaLista() : QString();
    if (pastaLista.isEmpty() || !QFileInfo(pastaLista).isDir()) {
        ui::ErroPadrao(QStringLiteral("A pasta das remessas \"%1\" não existe; a lista do retorno não pode ser gravada.")
                           .arg(pastaLista));
        return;
    }
    const QString arquivo = escolherArquivo(pai, m_pastaRetorno ? m_pastaRetorno() : QString());
    if (arquivo.isEmpty()) return;

    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        ui::ErroPadrao(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(arquivo, f.errorString()));
        return;
    }
    const QByteArray bytes = f.readAll();
    f.close();
    const QList<LinhaArquivo> linhas = LinhasDoArquivo(bytes);
    if (!ConfereCabecalho(linhas, c.conta, c.familia)) {
        ui::ShowMessage(MensagemNaoCorresponde);
        return;
    }
    c.nomeArquivo = QFileInfo(arquivo).fileName();
    c.sha256 = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();

    QString conclusao;
    // A title the file settles changed at another workstation while the
    // file was read: nothing applied, and the list shows it as it now stands.
    ui::ExecutarAcao([&] {
        if (const std::optional<ProcessamentoAnterior> antes = ProcessadoAntes(m_banco, c.conta.Operacao, c.sha256)) {
            const QString texto = QStringLiteral("Este arquivo de retorno já foi processado para esta conta em %1 por %2.\n"
                                                 "Deseja processá-lo novamente?")
                                      .arg(antes->data.toString(QStringLiteral("dd/MM/yyyy hh:mm")), antes->login);
            if (!ui::ConfirmarRepeticao(texto)) return;
        }
        const QList<OcorrenciaRetorno> registros = LerOcorrencias(linhas, c.conta, c.familia, c.janela, c.nf07, c.hoje);
        // Reading and matching: its messages wait for the user while nothing is locked.
        PlanoRetorno plano = Preparar(m_banco, c, registros, [](const QString& m) { ui::ShowMessage(m); });
        if (!plano.recusa.isEmpty()) {
            ui::ErroPadrao(plano.recusa);
            return;
        }
        ListaRetornoArquivo lista(pastaLista, NomeLista(c.conta.Operacao, c.hoje));
        erro.clear();
        const QStringList interrompidas = lista.GuardarInterrompidas(&erro);
        if (!erro.isEmpty()) {
            ui::ErroPadrao(erro);
            return;
        }
        for (const QString& interrompida : interrompidas)
            ui::ShowMessage(QStringLiteral("Um retorno anterior desta conta foi interrompido antes de colocar a sua lista "
                                           "na pasta. A lista dele foi guardada em %1; confira se aquele retorno foi "
                                           "processado antes de enviar a lista.")
                                .arg(QDir::toNativeSeparators(interrompida)));
        if (!lista.Preparar(TextoLista(c, plano), &erro)) {
            ui::ErroPadrao(erro);
            return;
        }
        {
            ui::CursorEspera espera;
            TFProgresso* progresso = plano.acoes.size() > 50 ? TFProgresso::Abrir(int(plano.acoes.size()), pai) : nullptr;
            try {
                Aplicar(m_banco, c, plano, [progresso](int) {
                    if (progresso) progresso->Passo();
                });
            } catch (...) {
                if (progresso) progresso->Fechar();
                throw;
            }
            if (progresso) progresso->Fechar();
        }
        janela.Recarregar();
        if (!lista.Publicar(&erro)) ui::ErroPadrao(erro);
        conclusao = MensagemFinal(plano, lista.Caminho());
    }, [&] { janela.Recarregar(); });
    if (conclusao.isEmpty()) return;   // stopped, the clerk told why
    if (conclusao == MensagemSucesso) ui::ShowMessage(conclusao);
    else ui::MessageDlg(conclusao, ui::TipoMensagem::Aviso, {ui::Botao::OK});
}
