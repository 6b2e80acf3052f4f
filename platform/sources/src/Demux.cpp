namespace platsources {
void RegisterDemuxClasses() {}
} // namespace platsources
