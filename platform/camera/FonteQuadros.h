#pragma once
// One still frame from the computer's first camera. Windows ask a frame
// source for a picture; the program uses the camera through Qt Multimedia,
// tests hand in a stored image.
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace camera {

class FonteQuadros {
public:
    virtual ~FonteQuadros() = default;
    // One frame, or nullopt with the reason in *erro (Portuguese, for the user).
    virtual std::optional<QImage> Capturar(QString* erro) = 0;
};

// The first video input of the computer: it starts, shows its preview for
// `esperaMs` and gives the frame it then holds.
std::unique_ptr<FonteQuadros> CameraDoSistema(int esperaMs = 300);

// A source that always gives `imagem` (a null image: "no camera").
std::unique_ptr<FonteQuadros> FonteFixa(const QImage& imagem);

inline const QString MensagemSemCamera = QStringLiteral("Nenhuma câmera foi encontrada neste computador.");

}
