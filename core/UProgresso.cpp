/*
 * Drives a modal gauge for long work and keeps a set of the names of the works now running. Each
 * move of the gauge ends in atualizar, which limits the repaints and lets pending events through,
 * so the work can run in the main thread without the window freezing. The window deletes itself on
 * closing, so its pointer must not be used after Fechar.
 */
#include "core/UProgresso.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QSet>

namespace {
QSet<QString>& trabalhos()
{
    static QSet<QString> s;
    return s;
}
// Repaints at most this often (ms): a step per row must not cost a paint per row.
constexpr int kIntervalo = 50;
}

TFProgresso::TFProgresso(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FProgresso"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(215, 42);
    GgProgresso = new QProgressBar(this);
    GgProgresso->setObjectName(QStringLiteral("GgProgresso"));
    GgProgresso->setGeometry(7, 7, 200, 27);
    GgProgresso->setRange(0, 100);
    GgProgresso->setValue(0);
    GgProgresso->setTextVisible(false);
}

TFProgresso* TFProgresso::Abrir(int maximo, QWidget* parent)
{
    auto* p = new TFProgresso(parent);
    p->Mostrar(maximo);
    return p;
}

void TFProgresso::Mostrar(int maximo)
{
    // A maximum of zero or less gives the range 0 to 0, which QProgressBar draws as a busy bar.
    GgProgresso->setRange(0, std::max(maximo, 0));
    GgProgresso->setValue(0);
    if (QScreen* tela = QGuiApplication::primaryScreen()) {
        const QRect r = tela->availableGeometry();
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    m_ultimaPintura.invalidate();
    atualizar();
}

void TFProgresso::Passo(int passos) { Posicao(GgProgresso->value() + passos); }

void TFProgresso::Posicao(int posicao)
{
    GgProgresso->setValue(std::clamp(posicao, GgProgresso->minimum(), GgProgresso->maximum()));
    atualizar();
}

void TFProgresso::atualizar()
{
    // The last step is painted even inside the interval; otherwise a fast run could close with the
    // gauge short of full.
    if (m_ultimaPintura.isValid() && m_ultimaPintura.elapsed() < kIntervalo && GgProgresso->value() < GgProgresso->maximum())
        return;
    m_ultimaPintura.start();
    GgProgresso->repaint();
    // Paint and window-system events go through; input to any other window
    // is refused by the modality, not kept for later.
    QCoreApplication::processEvents(QEventLoop::AllEvents, kIntervalo);
}

void TFProgresso::Fechar() { close(); }

TrabalhoEmCurso::TrabalhoEmCurso(const QString& nome) : m_nome(nome)
{
    m_iniciado = !trabalhos().contains(nome);
    if (m_iniciado) trabalhos().insert(nome);
}

TrabalhoEmCurso::~TrabalhoEmCurso()
{
    // Just the object that added the name removes it, so a refused second start does not unmark
    // the first run.
    if (m_iniciado) trabalhos().remove(m_nome);
}

bool TrabalhoEmCurso::Rodando(const QString& nome) { return trabalhos().contains(nome); }
