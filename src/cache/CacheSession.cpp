#include "cache/CacheSession.h"

#include <sys/stat.h>
#include <sys/vfs.h>

namespace chanfold
{

namespace
{
    constexpr size_t batchSize = 2048;
    constexpr int seenRefreshDays = 7;
    constexpr int unseenExpiryDays = 365;

    std::pair<juce::int64, juce::int64> identityOf (const FileStamp& s) { return { s.device, s.inode }; }
}

juce::int64 CacheSession::settleTimeNs (const juce::File& folder)
{
    struct statfs info;

    if (::statfs (folder.getFullPathName().toRawUTF8(), &info) == 0)
    {
        switch ((unsigned long) info.f_type)
        {
            case 0xEF53:        // ext2, ext3, ext4
            case 0x58465342:    // xfs
            case 0x9123683E:    // btrfs
            case 0x01021994:    // tmpfs
            case 0xF2F52010:    // f2fs
            case 0x2FC12FC1:    // zfs
                return 100LL * 1000000;   // a few ticks of the kernel's clock

            default:
                break;
        }
    }

    // FAT keeps times to two seconds; a network or user-space file system's clock
    // is not ours.
    return 3LL * 1000000000;
}

CacheSession::CacheSession (const CacheOptions& options)
{
    MeasurementCache::Options o;
    o.busyTimeoutMs = options.busyTimeoutMs;
    cache = std::make_unique<MeasurementCache> (options.folder, o);
}

CacheSession::~CacheSession()
{
    finish();
}

void CacheSession::beginStamps (juce::int64 atNs)
{
    stampedAt = atNs;
    today = MeasurementCache::dayNumber (stampedAt);
}

void CacheSession::look (const juce::File& targetFolder, const std::vector<juce::File>& fileList,
                         const std::vector<FileStamp>& fileStamps)
{
    target = targetFolder;
    files = fileList;
    stamps = fileStamps;
    settledBefore = stampedAt - settleTimeNs (targetFolder);
    recordOfFile.assign (files.size(), -1);

    if (! cache->isUsable())
        return;

    // Room for the folder's records and for as many again found elsewhere, made once:
    // a record is large, and moving all of them as the list grows is a cost per file.
    // A cache that holds little besides this folder is read through whole.
    const auto held = cache->recordCount();
    const auto reading = held <= (juce::int64) (2 * files.size()) ? MeasurementCache::Reading::wholeTable
                                                                   : MeasurementCache::Reading::byPath;
    records = cache->recordsInside (target, 2 * files.size(), reading);
    recordsInside = records.size();
    records.reserve (records.size() + files.size());

    std::unordered_map<std::pair<juce::int64, juce::int64>, int, IdentityHash> byIdentity;
    byIdentity.reserve (records.size());

    for (size_t r = 0; r < records.size(); ++r)
        byIdentity[identityOf (records[r].stamp)] = (int) r;

    // Files not found by their folder were moved in, or were never measured; they are
    // looked for one by one only when the cache holds records of other folders.
    const bool elsewhere = cache->isUsable() && held > (juce::int64) recordsInside;

    for (size_t i = 0; i < files.size(); ++i)
    {
        if (! stamps[i].isKnown())
            continue;

        const auto key = identityOf (stamps[i]);

        if (const auto found = byIdentity.find (key); found != byIdentity.end())
        {
            recordOfFile[i] = found->second;
        }
        else if (auto record = elsewhere && cache->isUsable() ? cache->recordOf (key.first, key.second) : std::nullopt)
        {
            records.push_back (std::move (*record));
            recordOfFile[i] = byIdentity[key] = (int) records.size() - 1;
        }
    }

    recordUsed.assign (records.size(), 0);

    for (size_t i = 0; i < files.size(); ++i)
    {
        const auto r = recordOfFile[i];

        if (r < 0)
            continue;

        auto& record = records[(size_t) r];
        const bool usedBefore = recordUsed[(size_t) r] != 0;
        recordUsed[(size_t) r] = 1;

        if (! usedBefore && record.stamp == stamps[i] && record.seenDay < today - seenRefreshDays)
            seenAgain.push_back (record.stamp);
    }
}

const KnownMeasurements* CacheSession::knownOf (int index) const
{
    if (index < 0 || index >= (int) recordOfFile.size() || recordOfFile[(size_t) index] < 0)
        return nullptr;

    const auto& record = records[(size_t) recordOfFile[(size_t) index]];
    return record.stamp == stamps[(size_t) index] ? &record.known : nullptr;
}

KnownContent CacheSession::knownContent() const
{
    KnownContent known;
    const auto count = files.size();
    known.firstBlockHash.resize (count);
    known.wholeHash.resize (count);
    known.sameBytesAs.assign (count, -1);

    std::unordered_map<std::pair<juce::int64, juce::int64>, int, IdentityHash> byIdentity;

    for (size_t i = 0; i < count; ++i)
        if (stamps[i].isKnown())
            byIdentity.emplace (identityOf (stamps[i]), (int) i);

    for (size_t i = 0; i < count; ++i)
    {
        const auto* k = knownOf ((int) i);

        if (k == nullptr)
            continue;

        known.firstBlockHash[i] = k->firstBlockHash;
        known.wholeHash[i] = k->wholeHash;

        if (k->sameBytesAs)
            if (const auto other = byIdentity.find (identityOf (*k->sameBytesAs));
                other != byIdentity.end() && stamps[(size_t) other->second] == *k->sameBytesAs)
                known.sameBytesAs[i] = other->second;
    }

    return known;
}

void CacheSession::remember (int index, const KnownMeasurements& known, const FileStamp& stampAfter)
{
    if (! cache->isUsable() || index < 0 || index >= (int) files.size())
        return;

    const auto& stamp = stamps[(size_t) index];

    // A file that changed while it was read, or may have without its times showing it.
    if (! stamp.isKnown() || stampAfter != stamp || stamp.latestNs() >= settledBefore)
        return;

    const bool linkSettled = ! known.sameBytesAs || known.sameBytesAs->latestNs() < settledBefore;
    const auto* path = files[(size_t) index].getFullPathName().toRawUTF8();

    if (const auto r = recordOfFile[(size_t) index]; r >= 0 && linkSettled)
    {
        const auto& record = records[(size_t) r];

        if (record.stamp == stamp && known.stamp == stamp && record.path == path && record.known == known)
            return;
    }

    MeasurementCache::Record record { stamp, path, today, known };
    record.known.stamp = stamp;

    if (! linkSettled)
        record.known.sameBytesAs.reset();

    pending.push_back (std::move (record));

    if (pending.size() >= batchSize)
        flush();
}

void CacheSession::flush()
{
    if (! pending.empty() && cache->isUsable())
        cache->write (pending);

    pending.clear();
}

void CacheSession::finish()
{
    if (std::exchange (finished, true) || ! cache->isUsable())
        return;

    flush();

    if (! seenAgain.empty())
        cache->markSeen (seenAgain, today);

    // Records inside the folder that no file of the list is: gone, replaced by
    // another file or changed, unless their path still names them as they were (a
    // file this run did not list, in a subfolder or a skipped "cfd" folder). A path
    // that cannot be looked at for another reason than its absence keeps its record.
    std::vector<FileStamp> gone;

    for (size_t r = 0; r < recordsInside && r < recordUsed.size(); ++r)
    {
        if (recordUsed[r] != 0)
            continue;

        const auto& record = records[r];
        struct stat info;

        if (::stat (record.path.c_str(), &info) != 0)
        {
            if (errno == ENOENT || errno == ENOTDIR)
                gone.push_back (record.stamp);
        }
        else if (stampOf (juce::File (juce::String (record.path))) != record.stamp)
        {
            gone.push_back (record.stamp);
        }
    }

    if (! gone.empty() && cache->isUsable())
        cache->remove (gone);

    if (cache->isUsable() && today > 0)
        cache->removeUnseenSince (today - unseenExpiryDays);
}

} // namespace chanfold
