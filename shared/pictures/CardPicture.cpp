/*
 * Implements CardPicture over a shared Data that holds either JPEG bytes or an already decoded
 * RGB32 image, together with the full size. Image and Shrunk decode JPEG pictures on demand and
 * keep the results in one process-wide cache, keyed by the Data's address, the size and whether
 * the result is a shrink. Pictures made from an image never enter the cache. When the last
 * CardPicture sharing a Data is gone, the Data destructor removes that address's entries, so a
 * later Data that reuses the address cannot find stale pixels.
 */
#include "CardPicture.h"

#include "JpegCodec.h"
#include "PictureHelpers.h"

#include <QColor>

#include <list>
#include <mutex>

namespace vtx {

struct CardPicture::Data
{
    QByteArray jpeg;
    QImage image; // set for pictures made from an image
    QSize size;
    ~Data();
};

namespace {

// Least recently used decodes, bounded by their bytes.
class DecodeCache
{
public:
    // shrunk: the result of Shrunk(size), else the full decode.
    bool Find(const CardPicture::Data *owner, QSize size, bool shrunk, QImage *out)
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->owner == owner && it->size == size && it->shrunk == shrunk) {
                // A hit moves to the front, so the back of the list always holds the least
                // recently used entry.
                m_entries.splice(m_entries.begin(), m_entries, it);
                *out = it->image;
                return true;
            }
        }
        return false;
    }

    void Add(const CardPicture::Data *owner, QSize size, bool shrunk, const QImage &image)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_front({owner, size, shrunk, image});
        m_bytes += image.sizeInBytes();
        // Evicts from the back until the total fits the budget, but always keeps the entry just
        // added, even when it alone is larger than the budget.
        while (m_bytes > kBudget && m_entries.size() > 1) {
            m_bytes -= m_entries.back().image.sizeInBytes();
            m_entries.pop_back();
        }
    }

    void Forget(const CardPicture::Data *owner)
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->owner == owner) {
                m_bytes -= it->image.sizeInBytes();
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
    }

    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
        m_bytes = 0;
    }

private:
    // About six full-size card pictures of 1200 pixels high, or many small ones.
    static constexpr qsizetype kBudget = 24 * 1024 * 1024;
    struct Entry
    {
        const CardPicture::Data *owner;
        QSize size;
        bool shrunk;
        QImage image;
    };
    std::mutex m_mutex;
    std::list<Entry> m_entries;
    qsizetype m_bytes = 0;
};

DecodeCache &Cache()
{
    // Never deleted, so Data destructors that run during static destruction still find a live
    // cache to remove their entries from.
    static DecodeCache *cache = new DecodeCache; // outlives every picture
    return *cache;
}

QImage Undecodable(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(128, 128, 128));
    return img;
}

} // namespace

CardPicture::Data::~Data()
{
    // Only JPEG-backed pictures are ever added to the cache, so a picture made from an image skips
    // the lock.
    if (jpeg.size())
        Cache().Forget(this);
}

CardPicture CardPicture::FromJpeg(const QByteArray &jpeg)
{
    QSize size;
    // JpegSize also refuses headers that are too large or promise far more pixels than their data
    // holds, so such bytes give a null picture.
    if (!JpegSize(jpeg, &size))
        return CardPicture();
    auto d = std::make_shared<Data>();
    d->jpeg = jpeg;
    d->size = size;
    CardPicture p;
    p.m_d = std::move(d);
    return p;
}

CardPicture CardPicture::FromImage(const QImage &image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return CardPicture();
    auto d = std::make_shared<Data>();
    d->image = image.convertToFormat(QImage::Format_RGB32);
    d->size = d->image.size();
    CardPicture p;
    p.m_d = std::move(d);
    return p;
}

QSize CardPicture::size() const
{
    return m_d ? m_d->size : QSize();
}

QImage CardPicture::Image() const
{
    if (!m_d)
        return QImage();
    if (!m_d->image.isNull())
        return m_d->image;
    QImage img;
    if (Cache().Find(m_d.get(), m_d->size, false, &img))
        return img;
    img = DecodeJpeg(m_d->jpeg);
    if (img.size() != m_d->size)
        img = Undecodable(m_d->size);
    Cache().Add(m_d.get(), m_d->size, false, img);
    return img;
}

QImage CardPicture::Shrunk(QSize target) const
{
    if (!m_d || target.isEmpty())
        return QImage();
    QImage out;
    // Only JPEG-backed pictures are looked up in or added to the cache.
    const bool cached = !m_d->jpeg.isEmpty();
    if (cached && Cache().Find(m_d.get(), target, true, &out))
        return out;
    out = QImage(target, QImage::Format_RGB32);
    if (out.isNull())
        return QImage();
    out.fill(Qt::white);
    // A reduced decode is used only when the target is at most half the full size in both
    // directions. For example, with a 1200 × 2000 JPEG and a 300 × 500 target, the sizes 600 ≤
    // 1200 and 1000 ≤ 2000 pass, and DecodeJpeg then picks the smallest DCT reduction that still
    // covers 300 × 500.
    const bool reduce = cached && target.width() * 2 <= m_d->size.width() &&
                        target.height() * 2 <= m_d->size.height();
    if (reduce) {
        QImage src = DecodeJpeg(m_d->jpeg, target);
        if (src.isNull())
            src = Undecodable(target);
        ShrinkPicture(src, out);
    } else {
        // For a JPEG-backed picture, Image() also goes through the cache, so the full decode is
        // cached alongside the shrunk result.
        ShrinkPicture(Image(), out);
    }
    if (cached)
        Cache().Add(m_d.get(), target, true, out);
    return out;
}

QByteArray CardPicture::Jpeg() const
{
    return m_d ? m_d->jpeg : QByteArray();
}

void CardPicture::ClearCache()
{
    Cache().Clear();
}

} // namespace vtx
