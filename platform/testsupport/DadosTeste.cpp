/*
 * Reads a whole file as bytes; a failed open is recorded without ending the test, so callers
 * continue.
 */
#include "platform/testsupport/DadosTeste.h"

#include <QFile>
#include <gtest/gtest.h>

namespace dadosteste {

QByteArray Ler(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "arquivo de dados do teste ausente ou ilegível: " << caminho.toStdString();
        return {};
    }
    return f.readAll();
}

}
