/*
 * Shows the photo whose path a record holds and lets the user replace it with a chosen file or a
 * camera frame. Building the window resolves the record's dataset, field and folder into m_alvo
 * and shows the stored file. Both ways of replacing it first check that the dataset is still open
 * and not empty, then write the new path through foto::GravarCaminho. The file dialog and the
 * camera sit behind two static functions, so either source can be swapped. A plain read-only text
 * window and the function that opens the photo modally are here too.
 */
#include "registrations/UFotoProduto.h"

#include "core/Comandos.h"
#include "core/UDataModule1.h"
#include "platform/ui/Mensagens.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

std::function<QString(QWidget*)> TFFotoProduto::EscolherArquivo = [](QWidget* pai) {
    return QFileDialog::getOpenFileName(pai, QStringLiteral("Abrir imagem"), QString(),
                                        QStringLiteral("Imagens (*.bmp *.jpg *.jpeg *.png);;Todos os arquivos (*)"));
};
std::function<std::unique_ptr<camera::FonteQuadros>()> TFFotoProduto::CriarCamera = [] {
    return camera::CameraDoSistema(300);
};

AreaFoto::AreaFoto(QWidget* pai) : QWidget(pai) {}

void AreaFoto::DefinirImagem(const QImage& i)
{
    m_imagem = i;
    update();
}

void AreaFoto::paintEvent(QPaintEvent*)
{
    // With no image nothing is painted, which is how the area looks before the first photo and
    // after a failed read.
    if (m_imagem.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The larger scale that still fits is used, so small pictures grow too. A 1600x1200 image in
    // an 850x600 area becomes 800x600 and is drawn from x = (850 - 800) / 2 = 25, y = 0.
    const QSize s = m_imagem.size().scaled(size(), Qt::KeepAspectRatio);
    p.drawImage(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s), m_imagem);
}

namespace {
void centralizar(QWidget* w)
{
    if (QScreen* tela = QGuiApplication::primaryScreen()) {
        const QRect r = tela->availableGeometry();
        // Shrinking comes before moving because the position is worked out from the final size. On
        // an 800x600 work area an 850x679 window is first cut to 800x600.
        w->resize(w->size().boundedTo(r.size()));
        w->move(r.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}
}

TFFotoProduto::TFFotoProduto(const QString& tipo, const QString& codigoProduto, QWidget* pai)
    : QDialog(pai), m_tipo(tipo), m_codigoProduto(codigoProduto)
{
    setObjectName(QStringLiteral("FFotoProduto"));
    setWindowTitle(QStringLiteral("Foto"));
    // MostrarFoto keeps the window on the stack, so Qt must not delete it when it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    SBAlterarFoto = new QPushButton(QStringLiteral("Alterar foto"), this);
    SBAlterarFoto->setObjectName(QStringLiteral("SBAlterarFoto"));
    SBAlterarFoto->setFlat(true);
    // Without this, Enter anywhere in the dialog would press the button and open the file choice.
    SBAlterarFoto->setAutoDefault(false);
    l->addWidget(SBAlterarFoto);
    Image1 = new AreaFoto(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    l->addWidget(Image1, 1);
    VideoWindow1 = new QWidget(this);
    VideoWindow1->setObjectName(QStringLiteral("VideoWindow1"));
    VideoWindow1->setStyleSheet(QStringLiteral("background: black"));
    VideoWindow1->hide();
    connect(SBAlterarFoto, &QPushButton::clicked, this, [this] { SBAlterarFotoClick(); });

    PopupMenu1 = new QMenu(this);
    QAction* captura = PopupMenu1->addAction(QStringLiteral("Capturar foto"));
    captura->setObjectName(QStringLiteral("Capturarfoto1"));
    captura->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    captura->setShortcutContext(Qt::WindowShortcut);
    // The action belongs to the dialog as well as to the menu, so Ctrl+T works while the menu is
    // closed.
    addAction(captura);
    connect(captura, &QAction::triggered, this, [this] { Capturarfoto1Click(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });

    resize(850, 679);
    centralizar(this);
    // Has to come last: it may show a picture or an error, and mostrar draws into Image1.
    FormCreate();
}

TFFotoProduto::~TFFotoProduto() = default;

void TFFotoProduto::FormCreate()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_alvo = foto::AlvoDe(m_tipo, m_codigoProduto);
    QString arquivo;
    // With no target, a closed dataset or no record, the window opens with an empty picture and no
    // message.
    if (m_alvo.ds && m_alvo.ds->Active() && !m_alvo.ds->IsEmpty())
        arquivo = foto::ArquivoParaMostrar(m_alvo.ds->FieldByName(m_alvo.campo).AsString(), foto::Pasta(m_alvo.pasta),
                                           m_alvo.codigo);
    QApplication::restoreOverrideCursor();
    // Loading waits until the normal cursor is back, since mostrar may stop on an error box.
    if (!arquivo.isEmpty()) mostrar(arquivo);
}

void TFFotoProduto::mostrar(const QString& arquivo)
{
    QImageReader leitor(arquivo);
    // The format is read from the file's content, so a JPEG named .bmp still opens.
    leitor.setDecideFormatFromContent(true);
    const QImage i = leitor.read();
    // A failed read clears both the path and the picture, so the previous photo does not stay on
    // screen as if it were the new one.
    if (i.isNull()) {
        m_arquivo.clear();
        Image1->DefinirImagem({});
        ui::ErroPadrao(QStringLiteral("Não foi possível abrir a imagem \"%1\": %2").arg(arquivo, leitor.errorString()));
        return;
    }
    m_arquivo = arquivo;
    Image1->DefinirImagem(i);
}

void TFFotoProduto::SBAlterarFotoClick()
{
    if (!m_alvo.ds || !m_alvo.ds->Active() || m_alvo.ds->IsEmpty()) return;
    const QString arquivo = EscolherArquivo(this);
    if (arquivo.isEmpty()) return;
    // The picture on screen changes only after the path is stored; if storing fails, the old photo
    // stays.
    if (!ui::ExecutarAcao([&] {
        foto::GravarCaminho(*m_alvo.ds, m_alvo.campo, arquivo);
    })) return;
    mostrar(arquivo);
}

void TFFotoProduto::Capturarfoto1Click()
{
    if (!m_alvo.ds || !m_alvo.ds->Active() || m_alvo.ds->IsEmpty()) return;
    QString erro;
    // The destination is settled before the camera is touched. Without one, the reason left in
    // erro is shown and nothing is captured.
    const auto caminho = foto::CaminhoCaptura(foto::Pasta(foto::PastaCaptura), m_alvo.nomeCaptura, &erro);
    if (!caminho) {
        ui::ShowMessage(erro);
        return;
    }
    std::unique_ptr<camera::FonteQuadros> fonte = CriarCamera();
    VideoWindow1->show();
    // A missing camera source counts as a failed capture. As erro is then still empty, the general
    // no-camera message is used.
    const std::optional<QImage> quadro = fonte ? fonte->Capturar(&erro) : std::nullopt;
    VideoWindow1->hide();
    if (!quadro) {
        ui::ErroPadrao(erro.isEmpty() ? camera::MensagemSemCamera : erro);
        return;
    }
    Image1->DefinirImagem(*quadro);
    // The file is written before its path goes into the record, so a failed save leaves the record
    // pointing to the earlier photo.
    if (!quadro->save(*caminho, "BMP")) {
        ui::ErroPadrao(QStringLiteral("Não foi possível gravar a foto em \"%1\".").arg(*caminho));
        return;
    }
    if (!ui::ExecutarAcao([&] {
        foto::GravarCaminho(*m_alvo.ds, m_alvo.campo, *caminho);
    })) return;
    m_arquivo = *caminho;
}

TFAplicacaoDetalhada::TFAplicacaoDetalhada(const QString& texto, QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("FAplicacaoDetalhada"));
    setWindowTitle(QStringLiteral("Descrição extendida"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(texto);
    l->addWidget(Memo1);
    resize(520, 300);
    centralizar(this);
}

namespace registrations {

void MostrarFoto(const QString& tipo, const QString& codigoProduto, QWidget* pai)
{
    // The data module exists only once a user has logged in; before that, only a message appears.
    if (!DataModule1) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return;
    }
    ui::ExecutarAcao([&] {
        TFFotoProduto f(tipo, codigoProduto, pai);
        f.exec();
    });
}

}
