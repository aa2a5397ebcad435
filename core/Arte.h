#pragma once
// The program's pictures (splash, background tile, about box), drawn at run
// time so the repository carries no binary art.
#include <QPixmap>

namespace arte {
QPixmap Splash(const QSize& tamanho);
QPixmap LadrilhoFundo();
QPixmap Sobre(const QSize& tamanho);
}
