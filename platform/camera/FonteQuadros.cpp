/*
 * Gets one still image through Capturar, either from the first video input the system lists or
 * from an image supplied beforehand. Both sources report failure as an empty optional, with a text
 * in erro when that pointer is given. The camera objects live only for one call, so nothing stays
 * open between captures.
 */
#include "platform/camera/FonteQuadros.h"

#include <QCamera>
#include <QEventLoop>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

namespace camera {

namespace {

class CameraQt : public FonteQuadros {
public:
    explicit CameraQt(int esperaMs) : m_espera(esperaMs) {}

    std::optional<QImage> Capturar(QString* erro) override
    {
        const QList<QCameraDevice> entradas = QMediaDevices::videoInputs();
        if (entradas.isEmpty()) {
            if (erro) *erro = MensagemSemCamera;
            return std::nullopt;
        }
        QCamera cam(entradas.first());
        QMediaCaptureSession sessao;
        QVideoSink destino;
        sessao.setCamera(&cam);
        sessao.setVideoSink(&destino);
        QString falha;
        // Only keeps the latest error text. It reaches the caller if no image came; an error
        // followed by a usable frame still counts as success.
        QObject::connect(&cam, &QCamera::errorOccurred, &cam,
                         [&falha](QCamera::Error, const QString& texto) { falha = texto; });
        cam.start();
        // The preview runs for a moment so that the camera delivers a
        // settled frame; the window stays responsive meanwhile.
        QEventLoop espera;
        // Neither a frame nor an error ends the wait early: with 500, a capture takes about half a
        // second.
        QTimer::singleShot(m_espera, &espera, &QEventLoop::quit);
        espera.exec();
        const QImage quadro = destino.videoFrame().toImage();
        cam.stop();
        if (quadro.isNull()) {
            if (erro)
                *erro = falha.isEmpty() ? QStringLiteral("A câmera não entregou nenhuma imagem.")
                                        : QStringLiteral("Erro da câmera: ") + falha;
            return std::nullopt;
        }
        return quadro;
    }

private:
    int m_espera;
};

class Fixa : public FonteQuadros {
public:
    explicit Fixa(QImage i) : m_imagem(std::move(i)) {}
    std::optional<QImage> Capturar(QString* erro) override
    {
        // A null image plays the part of a machine without a camera, giving the same message as
        // CameraQt.
        if (m_imagem.isNull()) {
            if (erro) *erro = MensagemSemCamera;
            return std::nullopt;
        }
        return m_imagem;
    }

private:
    QImage m_imagem;
};

}

std::unique_ptr<FonteQuadros> CameraDoSistema(int esperaMs) { return std::make_unique<CameraQt>(esperaMs); }
std::unique_ptr<FonteQuadros> FonteFixa(const QImage& imagem) { return std::make_unique<Fixa>(imagem); }

}
